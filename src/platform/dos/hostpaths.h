// Host paths for the suite's host command-line tools (zevconv): a user's
// shell names files by host paths, the programs reach them through the DOS
// layer. These calls give a tool the DOS paths it works with; everything
// else goes through the DOS calls of dos.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace dos {

// What a host path names.
enum class HostEntry { None, File, Folder };

// A host path (UTF-8, absolute or relative to the host working directory)
// as a DOS path: the drive whose folder holds it, then each folder and the
// last part by its DOS name (the alias of a host name that is no 8.3 name),
// so that the path reaches that very host entry. A last part that names no
// entry is given as spelt, in CP437. Answers 0, 3 when a folder on the way
// does not exist, 15 when the path lies on no drive; *entry (if given) tells
// what the path names.
int host_to_dos_path(std::string_view host_path, std::string* dos_path, HostEntry* entry = nullptr);

// The folder of the running program as a DOS path.
int program_folder(std::string* dos_path);

// Which of several host names (UTF-8, any length) name an entry of the
// folder `dir` (a DOS path), as the host compares names (exactly, on a file
// system that tells case apart): any entry counts, a symbolic link too,
// whatever it leads to. A host tool's user names files by host names, and
// FOO.HGL is not the output of foo.zev. Answers the error of resolving the
// folder (3 when it is none).
int host_names_exist(std::string_view dir, const std::vector<std::string>& host_names, std::vector<bool>* found);

// INT 21h 3Dh for a file named by its host name (UTF-8) in the folder `dir`
// (a DOS path), as the host finds it: one look at that name, however many
// others the folder holds or gets meanwhile. The answers of dos::open.
int open_host(std::string_view dir, std::string_view host_name, OpenMode mode, Handle* h);

}  // namespace dos
