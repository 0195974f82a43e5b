// The save program's preset for the save dialog's name field, from the
// drawing's previous name (the line of speich.inf) and the start directory.
#pragma once

#include <string>

namespace speicher {

// Empty previous name: start directory, "\*" and the extension. Otherwise
// the previous name's directory part (up to its last "\" or ":"), its name
// part (up to the dot, at most 8 characters; "*" when there is none) and the
// extension: an absolute directory part (a drive and colon, or a leading
// "\") as it stands, a relative one (or none) after the start directory and
// exactly one "\".
std::string vorgabe(const std::string& previous, const std::string& start, const std::string& extension);

}  // namespace speicher
