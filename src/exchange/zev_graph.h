// The tablet calibration in table.inf and the drawing records of zev.tmp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/runtime.h"
#include "common/textfile.h"

namespace zev_graph {

using rt::Real;

struct TabletCalibration {
  int32_t steps_x = 0;
  int32_t steps_y = 0;
  Real width_mm = 0;
  Real height_mm = 0;
  bool mouse = false;
};

// The calibration of this program; zero and false until read.
extern TabletCalibration calibration;

// Reads table.inf from the current directory. Always returns; problems are
// reported on standard output, and a value that does not convert becomes 0.
void read_tablet_calibration();

// Reads a calibration file by name, reporting nothing and never waiting:
// answers the DOS error of the open (0 when it opened) and leaves in
// *bad_line the number (1 to 4) of the first line that is no number, with
// its text in *bad_text (0 and "" when every line converts). The values
// read are in *c, a bad one as 0, as read_tablet_calibration leaves them.
int read_calibration_file(std::string_view name, TabletCalibration* c, int* bad_line, std::string* bad_text);
// The same with every line that is no number, in the order of the file.
struct BadLine {
  int number = 0;  // 1 to 4
  std::string text;
};
int read_calibration_file(std::string_view name, TabletCalibration* c, std::vector<BadLine>* bad);

// One drawing record: its letter line and its numbers as read.
struct DrawingRecord {
  std::string letter;
  char figure = 0;             // 'L', 'R', 'K' or 'B' when the letter line is that letter alone, else 0
  Real n[4] = {0, 0, 0, 0};    // x1 y1 x2 y2 | cx cy r - | cx cy a1 a2
  Real r = 0, xs = 0, ys = 0;  // arc records only
};

// The figure of a letter line: 'L', 'R', 'K' or 'B' for exactly that one
// letter, else 0 (an ignored record).
inline char figure_of(std::string_view letter) {
  if (letter.size() != 1) return 0;
  char c = letter[0];
  return c == 'L' || c == 'R' || c == 'K' || c == 'B' ? c : 0;
}

// A value line as a number; anything that does not convert reads as 0.
Real drawing_value(std::string_view line);

// Reads the next record, each line cut to line_limit characters (20 in the
// HPGL converter, 255 in the converter program). Past the end of the file the
// missing lines read as empty, so a cut-short record is completed with zeros.
void read_drawing_record(rt::TextFile& f, size_t line_limit, DrawingRecord* rec);

// Reads the next record once for both readers: *full as the converter
// program reads it (255 characters a line) and *plot as the HPGL converter
// reads it (20 characters a line), the same lines each.
void read_drawing_record_pair(rt::TextFile& f, DrawingRecord* full, DrawingRecord* plot);

void reset();

}  // namespace zev_graph
