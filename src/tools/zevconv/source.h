// Where zevconv's drawing comes from (a file, or standard input read to
// its end) and whether it is a drawing at all.
#pragma once

#include <string>

#include "common/textfile.h"
#include "platform/dos/dos.h"

namespace zevconv {

struct Source {
  std::string dos_path;                // the drawing's file, or
  const std::string* bytes = nullptr;  // what standard input gave
  // The same file by its folder (a DOS path) and host name, where known: it
  // is opened by that name alone, without a look at the whole folder, which
  // the outputs of other drawings change all the time.
  std::string folder, host_name;
};

// Opens the drawing for reading: 0 or the DOS error of the open.
int source_open(rt::TextFile& f, const Source& s);
// Opens the drawing's file (not standard input) as a handle.
int source_open_handle(const Source& s, dos::Handle* h);

// "" when the source is a drawing, else why not (CP437): a drawing is a
// text (no control characters but tab, line ends and form feed before a
// Ctrl-Z) with at least one record of a figure, a line that the drawing
// reader takes as the letter L, R, K or B. A text of nothing but blanks
// and line ends is the empty drawing. A DOS error of reading goes to
// *error (and the answer says so).
std::string not_a_drawing(const Source& s, int* error);

// The most standard input may give: a drawing of ten million figures.
constexpr size_t kMaxInput = 256u << 20;

// Reads standard input to its end: "" or why it could not be read (CP437).
std::string read_standard_input(std::string* bytes);

}  // namespace zevconv
