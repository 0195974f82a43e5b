// The drawing's name: what the name field is preset with, and the line
// speich.inf carries for the save program.
#pragma once

#include <string>
#include <string_view>

namespace namen {

// The name part of a full file name, without directory and extension
// (HAUS of D:\PLAENE\HAUS.ZEV).
std::string name_teil(std::string_view path);
// The directory part with its closing backslash or colon (D:\PLAENE\ of
// D:\PLAENE\HAUS.ZEV); empty for a bare name.
std::string verzeichnis_teil(std::string_view path);
// The line for speich.inf: the name typed; when the user kept the name of
// the drawing that was opened, its directory in front (D:\PLAENE\HAUS), so
// that the save program offers the folder the drawing came from.
std::string speich_zeile(std::string_view typed, std::string_view opened);
// A name the save dialog takes for every format: empty (no preset), or a
// DOS name (1 to 8 of the characters a file name may hold, at most one "."
// and 3 after it) with, in front, a folder of such names (and a drive). So
// "?", the launcher's "left without saving", is never a drawing's name.
bool erlaubt(std::string_view name);

}  // namespace namen
