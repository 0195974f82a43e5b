// The boxes of datei.box, the file dialog's messages, by the number of their
// number line. Each has the one button "Ok" but kUeberschreiben.
#pragma once

namespace datei_box {

inline constexpr const char* kFile = "datei.box";

inline constexpr const char* kFehlt = "1";           // open: the file does not exist
inline constexpr const char* kUeberschreiben = "2";  // save: the file exists already (Ja, Nein, Abbrechen)
inline constexpr const char* kLaufwerk = "3";        // a drive that cannot be made current
inline constexpr const char* kName = "4";            // save: not a valid DOS name
inline constexpr const char* kPfadFehlt = "5";       // the name's directory part does not exist
inline constexpr const char* kListe = "6";           // a list file could not be written
inline constexpr const char* kZuLang = "7";          // a path longer than a short string
inline constexpr const char* kVerzeichnis = "8";     // a listed directory that cannot be made current
inline constexpr const char* kTasten = "9";          // the dialog's keys (F1)

}  // namespace datei_box
