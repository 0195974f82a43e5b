// zevconv's command line.
#pragma once

#include <string>
#include <vector>

#include "common/formats.h"

namespace zevconv {

enum Format : int { kHpgl = 0, kDxf, kPs, kTiff, kPcx, kFormatCount };

// The converted formats of the suite's table, numbered from 0 as above.
inline constexpr const formats::OutputFormat* kFormats = &formats::kFormats[formats::kHpgl];
static_assert(kFormatCount == formats::kPcx - formats::kHpgl + 1 && formats::kPcx == formats::kCount);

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

// The folder part and the name of a host path ("." for a bare name, "/"
// for a name in the root).
void split_host_path(const std::string& path, std::string* dir, std::string* base);

// The output names of a drawing's host name: its name with the save
// program's extension, in small letters when the drawing's extension is
// written so. names holds kFormatCount entries.
void output_names(const std::string& base, std::string* names);

// The help text (CP437).
std::string usage();

}  // namespace zevconv
