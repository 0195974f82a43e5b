// The launcher ZEVANORT: finds the program directory by its marker file,
// writes the hand-over files, runs the chain of child programs and cleans up.
#pragma once

#include <string>

namespace launcher {

// The marker file that names the program directory.
inline constexpr const char* kMarker = "VERKNUPF.RZB";

struct State {
  std::string start_directory;    // current drive and directory at start
  std::string program_directory;  // where the marker was found
  std::string path_rest;          // the part of PATH not yet searched
  bool found = false;             // the marker has been seen
  bool go_on = false;             // the disk-space check did not stop the run
};
extern State state;
void reset();

// True when a listing of the ordinary files matching pattern holds the
// marker file.
bool marker_in(const std::string& pattern);
// Fills start_directory and program_directory; answers found.
bool find_program_directory();
// Makes a directory current as the launcher does: a leading drive letter
// selects that drive, anything after the colon becomes its directory. An
// error stops the program with the run-time report.
void make_current(const std::string& dir);
// Directory and file name with exactly one backslash between them.
std::string join(const std::string& dir, const std::string& name);

// The whole run; answers the exit code.
int run();

}  // namespace launcher
