// Host paths for the suite's host command-line tools (zevconv): a user's
// shell names files by host paths, the programs reach them through the DOS
// layer. These calls give a tool the DOS paths it works with; everything
// else goes through the DOS calls of dos.h.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// A host path (UTF-8, absolute or relative to the host working directory)
// as a DOS path: the drive whose folder holds it, then each folder and the
// last part by its DOS name (the alias of a host name that is no 8.3 name),
// so that the path reaches that very host entry. A last part that names no
// entry is given as spelt, in CP437. Answers 0, 3 when a folder on the way
// does not exist, 15 when the path lies on no drive. *is_folder (if given)
// tells whether the path names a folder.
int host_to_dos_path(std::string_view host_path, std::string* dos_path, bool* is_folder = nullptr);

// The folder of the running program as a DOS path.
int program_folder(std::string* dos_path);

// Whether the folder `dir` (a DOS path) holds the entry that a host name
// (UTF-8, any length) names: the entry of that host name, or for a valid 8.3
// name the entry of that DOS name without regard to case, as DOS finds it.
// Answers the error of resolving the folder (3 when it is none).
int host_name_exists(std::string_view dir, std::string_view host_name, bool* found);

// INT 21h 56h with replacement, into a folder under a host name: the file
// `from` takes the place of the entry that host_name_exists finds, or
// becomes a new entry of that host name in full, not cut to 8.3 (a tool's
// user names files by host names). One atomic step, as dos::replace; a
// folder or read-only entry in the place answers 5.
int replace_as(std::string_view from, std::string_view dir, std::string_view host_name);

}  // namespace dos
