// The tablet calibration in table.inf and the drawing records of zev.tmp.
#pragma once

#include <cstdint>
#include <string>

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

// One drawing record: its letter line and its numbers as read.
struct DrawingRecord {
  std::string letter;
  Real n[4] = {0, 0, 0, 0};  // x1 y1 x2 y2 | cx cy r - | cx cy a1 a2
  Real r = 0, xs = 0, ys = 0;  // arc records only
};

// A value line as a number; anything that does not convert reads as 0.
Real drawing_value(const std::string& line);

// Reads the next record, each line cut to line_limit characters (20 in the
// HPGL converter, 255 in the converter program). Past the end of the file the
// missing lines read as empty, so a cut-short record is completed with zeros.
void read_drawing_record(rt::TextFile& f, size_t line_limit, DrawingRecord* rec);

void reset();

}  // namespace zev_graph
