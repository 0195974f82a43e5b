// The side file of a drawing's underlay: which image lies under the drawing
// and where. It stands beside the drawing under the drawing's name with the
// extension .VOR (HAUS.ZEV, HAUS.VOR), written by the save program with the
// own format, and as the work file vor.tmp beside zev.tmp while a run goes
// on. The drawing file itself knows nothing of it; no converter reads it.
//
// A DOS text file (CP437, lines ended by CR LF):
//
//   ZEVANORT Vorlage 1
//   Bild=SCANS\HAUS.PNG
//   X=0.127 0 0
//   Y=0 0.127 0
//   Zeigen=1
//
// Bild is the image: relative to the side file's folder when it lies there
// or below, else a full DOS path. X and Y are the map from the image's
// pixels (u to the right, v downwards, pixel (i, j) covering [i, i + 1) x
// [j, j + 1)) to the drawing's millimetres as its records hold them (origin
// at the area's top left corner, y downwards): x = a u + b v + c on the X
// line, y = d u + e v + f on the Y line. Zeigen is 0 while the user has
// switched the underlay off. Lines of other names are passed over (a later
// version may add some).
//
// The file comes from outside and is read as untrusted: every line and the
// whole file are bounded, every number is checked, and anything that is not
// right makes the file damaged, never a crash or a hang.
#pragma once

#include <string>
#include <string_view>

namespace vorlagedatei {

inline constexpr const char* kKopf = "ZEVANORT Vorlage 1";
inline constexpr const char* kEndung = ".VOR";
constexpr size_t kMaxBytes = 16384;
constexpr size_t kMaxPfad = 255;
// The largest number a coefficient may have.
constexpr double kMaxZahl = 1e7;

struct Inhalt {
  std::string bild;                  // as written: relative or full
  double m[6] = {1, 0, 0, 0, 1, 0};  // a b c d e f
  bool zeigen = true;
};

// The file's bytes read; false when they are not a side file as above.
bool aus_text(std::string_view bytes, Inhalt* out);
// The bytes to write (each number in the fewest figures, 15 to 17, that
// read back as it was).
std::string als_text(const Inhalt& in);

enum class Ergebnis { gelesen, fehlt, defekt };
// Reads a side file through the DOS layer: fehlt when it cannot be opened
// (none is there), defekt when it is there but not right (too long, a read
// error, a wrong line).
Ergebnis lesen(std::string_view name, Inhalt* out);
// Writes it (a work file); answers 0 or the DOS error code.
int schreiben(std::string_view name, const Inhalt& in);
// Writes it as a file the user keeps: in one step, through a temporary
// file that takes the old one's place only when it is whole (an old file
// stays as it was on any failure). Answers 0 or the DOS error code.
int ersetzen(std::string_view name, const Inhalt& in);

// The side file's name for a drawing: its extension replaced by .VOR
// (D:\PLAENE\HAUS.ZEV gives D:\PLAENE\HAUS.VOR).
std::string name_fuer(std::string_view drawing);
// The folder of a file's full name, without the closing "\" (D:\PLAENE of
// D:\PLAENE\HAUS.ZEV; "D:" for a file in a root).
std::string ordner(std::string_view path);
// The image as the side file in `folder` (a full DOS path, no closing "\")
// holds it: relative when the image's full path lies in that folder or
// below it (compared without regard to case), else as given.
std::string relativ(std::string_view image, std::string_view folder);
// The image's full path from what a side file in `folder` holds: a path
// with a drive as it stands, one that starts with "\" on the folder's
// drive, any other below the folder.
std::string aufloesen(std::string_view bild, std::string_view folder);

}  // namespace vorlagedatei
