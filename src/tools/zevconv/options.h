// zevconv's command line.
#pragma once

#include <string>
#include <vector>

#include "common/formats.h"
#include "tools/zevconv/pages.h"

namespace zevconv {

// The suite's converted formats, then the page formats of today's viewers
// (pages.h), which the suite itself does not write.
enum Format : int { kHpgl = 0, kDxf, kPs, kTiff, kPcx, kSvg, kPdf, kEps, kPng, kFormatCount };
constexpr int kSuiteFormatCount = kSvg;

// The converted formats of the suite's table, numbered from 0 as above,
// and the page formats after them.
inline constexpr formats::OutputFormat kFormats[kFormatCount] = {
    formats::kFormats[formats::kHpgl],  formats::kFormats[formats::kDxf],   formats::kFormats[formats::kPs],
    formats::kFormats[formats::kTiff],  formats::kFormats[formats::kPcx],   {"", ".SVG", "", "", "svg", "SVG"},
    {"", ".PDF", "", "", "pdf", "PDF"}, {"", ".EPS", "", "", "eps", "EPS"}, {"", ".PNG", "", "", "png", "PNG"},
};
static_assert(kSuiteFormatCount == formats::kPcx - formats::kHpgl + 1 && formats::kPcx == formats::kCount);

constexpr unsigned kAllFormats = (1u << kFormatCount) - 1;
// Without -f: the suite's five.
constexpr unsigned kSuiteFormats = (1u << kSuiteFormatCount) - 1;
constexpr unsigned kPageFormats = kAllFormats & ~kSuiteFormats;

// The sheet of a page format.
inline sheet::Kind page_kind(Format f) {
  return f == kSvg ? sheet::Kind::Svg : f == kPdf ? sheet::Kind::Pdf : f == kEps ? sheet::Kind::Eps : sheet::Kind::Png;
}

// The name of standard input as an input ("-"), and the name its outputs
// take after it.
inline constexpr const char* kStdinName = "stdin.zev";

struct Options {
  unsigned formats = kSuiteFormats;  // bit per Format
  std::string table;                 // host path; empty: table.inf of the program folder
  std::string out_dir;               // host path; empty: beside each input
  int jobs = 0;                      // 0: one per processor core
  bool force = false;
  bool help = false;
  bool version = false;
  bool quiet = false;              // -q: no notes on the outputs
  bool verbose = false;            // -v: each output named as it is written
  bool to_stdout = false;          // -o -: the one output to standard output
  PageOptions page;                // how the page formats lay out their pages
  std::vector<std::string> files;  // host paths; "-" is standard input
};

// Reads the arguments (without the program name, UTF-8 as the shell gives
// them). Answers "" or the text of the usage error (CP437).
std::string parse_args(const std::vector<std::string>& args, Options* o);

// The folder part and the name of a host path ("." for a bare name, "/"
// for a name in the root).
void split_host_path(const std::string& path, std::string* dir, std::string* base);

// The output names of a drawing's host name: its name with the save
// program's extension (.SVG, .PDF, .EPS, .PNG for the page formats), in
// small letters when the drawing's extension is written so. names holds
// kFormatCount entries.
void output_names(const std::string& base, std::string* names);

// The help text (CP437).
std::string usage();

}  // namespace zevconv
