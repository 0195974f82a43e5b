// The boxes of ZEVANORT.box, the programs' own messages and questions, by
// the number of their number line, with the buttons the programs give them
// (one button "Ok" where none are named).
#pragma once

namespace zevanort_box {

inline constexpr const char* kFile = "ZEVANORT.box";

// oeffnen.
inline constexpr const char* kNeuOderOeffnen = "1";  // new drawing or a saved one? (Neu, Öffnen)
// speicher.
inline constexpr const char* kNichtEigenes = "3";       // leaving, the own format not saved (Zurück, Beenden)
inline constexpr const char* kKeinPlatz = "7";          // not enough room on the target drive
inline constexpr const char* kNichtGespeichert = "23";  // the copy could not be written whole
inline constexpr const char* kArbeitsdatei = "24";      // the format's work file is missing
inline constexpr const char* kVorlageNicht = "52";      // the drawing saved, its underlay's side file not (line 4 it)
// oeffnen and speicher.
inline constexpr const char* kZuLang = "25";   // a path longer than a short string
inline constexpr const char* kVerzInf = "26";  // verz.inf holds a line too long
// nuvrak.
inline constexpr const char* kDisketteVoll = "5";  // a floppy with too little room for the work files
inline constexpr const char* kPlatteVoll = "6";    // any other drive with too little room
inline constexpr const char* kKeineMaus = "14";    // no mouse driver answered
// setup.
inline constexpr const char* kWillkommen = "8";      // install or configure? (Installieren, Konfigurieren, Abbrechen)
inline constexpr const char* kGeraet = "9";          // digitizer or mouse? (Digitizer, Maus, Abbrechen)
inline constexpr const char* kDigitizer = "10";      // the digitizer's values follow (Weiter, Abbrechen)
inline constexpr const char* kSchritte = "11";       // a step count that is not valid
inline constexpr const char* kGroesse = "12";        // a size that is not valid
inline constexpr const char* kWerte = "13";          // are these values right? (Ja, Nein, Abbrechen)
inline constexpr const char* kZiel = "15";           // a target directory that is not allowed
inline constexpr const char* kBatchFertig = "16";    // i.bat written (Ok, Abbrechen)
inline constexpr const char* kAbgebrochen = "17";    // setup cancelled
inline constexpr const char* kGespeichert = "21";    // the setting is in table.inf
inline constexpr const char* kZielOhnePlatz = "22";  // the target drive is too full or missing (Ok, Abbrechen)
// zevanort.
inline constexpr const char* kLaeuftBereits = "60";  // another run goes on in this program directory
// tablet.
inline constexpr const char* kKeineTabelle = "30";  // table.inf missing or unusable
inline constexpr const char* kUnlesbar = "31";      // the drawing of oef.inf cannot be read
inline constexpr const char* kGeaendert = "32";     // leave without saving the changes? (Ja, Nein)
inline constexpr const char* kNameFrage = "34";     // the name to save under, and its rule (the name field)
inline constexpr const char* kTasten = "35";        // the keys
// tablet's underlay; a line left empty takes a text the program draws.
inline constexpr const char* kBildUnbrauchbar = "36";  // an image that cannot serve (line 2 its name, 4 why)
inline constexpr const char* kBildFehlt = "37";        // the side file's image is missing (line 2 its name)
inline constexpr const char* kVorDefekt = "38";        // a damaged side file (line 2 its name)
inline constexpr const char* kVorlage = "39";          // the underlay's choice (line 2 its image)
inline constexpr const char* kEinpassen = "46";        // how to fit the image (Punkte, Abstand, Später)
inline constexpr const char* kKoordinaten = "47";      // a reference point's coordinates (the fields)
inline constexpr const char* kAbstand = "48";          // the distance of two points (the field)
inline constexpr const char* kEingepasst = "49";       // fitted (line 2 the points and the largest residual)
inline constexpr const char* kUngeeignet = "50";       // reference points that fit nothing
inline constexpr const char* kBildLesen = "51";        // the image is being read
// tablet's editing.
inline constexpr const char* kTasten2 = "43";     // the keys, second page: selecting and editing
inline constexpr const char* kGenau = "53";       // a point typed: X and Y (the fields)
inline constexpr const char* kGenauLinie = "54";  // a line's end typed: X and Y, or length and angle
inline constexpr const char* kGenauKreis = "55";  // a circle's point typed: X and Y, or the radius
// The keys (F1) of the title screen's question, the format choice and setup.
inline constexpr const char* kTastenTitel = "40";
inline constexpr const char* kTastenFormat = "41";
inline constexpr const char* kTastenSetup = "42";

}  // namespace zevanort_box
