// zevconv's command line.
#pragma once

#include <string>
#include <vector>

namespace zevconv {

enum Format : int { kHpgl = 0, kDxf, kPs, kTiff, kPcx, kFormatCount };

struct FormatInfo {
  const char* option;  // name in -f
  const char* label;   // name in messages
  const char* ext;     // extension of the save program, in capitals
};
extern const FormatInfo kFormats[kFormatCount];

constexpr unsigned kAllFormats = (1u << kFormatCount) - 1;

struct Options {
  unsigned formats = kAllFormats;  // bit per Format
  std::string table;               // host path; empty: table.inf of the program folder
  std::string out_dir;             // host path; empty: beside each input
  int jobs = 0;                    // 0: one per processor core
  bool force = false;
  bool help = false;
  std::vector<std::string> files;  // host paths
};

// Reads the arguments (without the program name, UTF-8 as the shell gives
// them). Answers "" or the text of the usage error (CP437).
std::string parse_args(const std::vector<std::string>& args, Options* o);

// The help text (CP437).
std::string usage();

}  // namespace zevconv
