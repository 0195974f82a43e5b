// The user's own program directory of an installed suite. The programs write
// their hand-over and work files into the program directory, which an
// installed copy (read-only, shared by every user) cannot offer; so each user
// gets one of their own, $XDG_DATA_HOME/zevanort (~/.local/share/zevanort
// when XDG_DATA_HOME is unset or not absolute), that holds
//
//   - a symbolic link to each installed file the user does not change (the
//     programs, the marker file, the manual),
//   - a copy of each file the user may change (table.inf and the box files),
//   - ".zevanort", the record of the installation the links lead to and of
//     the copies as they were made.
//
// Made on first use; on each later use the links are renewed (an upgrade or
// another installation folder), links to files the installation no longer
// has go, and new files are added. table.inf is never replaced; a box file
// only while the user has not changed it. Whatever the user put there in
// place of a link or copy stays.
//
// Nothing is followed that another user may have planted: the folder is the
// user's own and writable by nobody else, and so is every folder above it;
// the folder itself is never reached through a symbolic link. It is created
// with the user's umask (the folders above it, where missing, with 0700, as
// the XDG rules ask).
#pragma once

#include <string>
#include <vector>

namespace sys::userdir {

// The name of the record in the user's program directory.
inline constexpr const char* kRecord = ".zevanort";

// Where the user's program directory belongs (not necessarily existing), or
// empty when the home folder is unknown.
std::string location();

// Makes or renews the user's program directory for the installed program
// folder `installed` (an absolute host path) of the given version. Answers
// "" and its host path in *dir, or the reason it cannot be used (German,
// UTF-8).
std::string prepare(const std::string& installed, const std::string& version, std::string* dir);

// The host path of the user's program directory made for the installed
// program folder `installed`, when it exists and is safe to read from;
// empty otherwise.
std::string of_installation(const std::string& installed);

// The folder of the running program (its links resolved), empty when the
// host does not tell.
std::string own_folder();

// Replaces this process by a host program (no shell, no search along PATH),
// with the environment changed by `env` (name, value). Returns only when it
// could not be started: the reason (German, UTF-8).
std::string exec(const std::string& path, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env = {});

// Makes a host folder the working directory; false when it cannot be.
bool enter(const std::string& dir);

// True when standard input is a terminal (somebody can read a message there).
bool on_terminal();

}  // namespace sys::userdir
