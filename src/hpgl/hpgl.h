// HPGL plotter commands of the drawing records: the HPGL converter's
// translation, one command a line, appended to a text for the caller to
// write.
#pragma once

#include <string>

#include "common/runtime.h"
#include "exchange/zev_graph.h"

namespace hpgl {

using rt::Real;

// The state of one plot.
struct Plotter {
  Real height = 0;              // H: height of the tracing area in millimetres
  int pen = 0;                  // 1 after a line record
  Real last_x = 0, last_y = 0;  // end of the last line record, as read
};

// Starts a plot for a tracing area H millimetres high: "IN;" and "SP1;".
void plot_begin(Plotter& p, Real height, std::string& out);
// The commands of one record, read with the 20-character line limit.
void plot_record(Plotter& p, const zev_graph::DrawingRecord& rec, std::string& out);
// Ends the plot: "SP0;".
void plot_end(Plotter& p, std::string& out);

}  // namespace hpgl
