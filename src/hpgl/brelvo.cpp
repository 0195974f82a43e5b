// brelvo: the HPGL converter. Reads table.inf and zev.tmp and writes the
// plotter commands to HPGL.TMP, one command a line.
#include <string>

#include "common/numtext.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "platform/dos/exitproc.h"

namespace {

using rt::Real;
using zev_graph::DrawingRecord;

Real g_height = 0;  // H: height of the tracing area in millimetres
rt::TextFile g_out;

// Plotter units: 40 per millimetre, y turned upwards from the bottom edge.
std::string px(Real x) { return rt::int_str(rt::round32(x * 40)); }
std::string py(Real y) { return rt::int_str(rt::round32((g_height - y) * 40)); }

void cmd(const char* op, Real x, Real y) { rt::text_writeln(g_out, op + px(x) + "," + py(y) + ";"); }

}  // namespace

int main() {
  zev_graph::read_tablet_calibration();
  g_height = zev_graph::calibration.height_mm;

  rt::TextFile in;
  int e = rt::text_reset(in, "zev.tmp");
  if (e != 0) {
    rt::open_failure_report("Reset von zev.TMP von Tamor meldet Fehler:", e);
    dos::halt(0);
  }
  e = rt::text_rewrite(g_out, "HPGL.TMP");
  if (e != 0) rt::run_error(e, "Rewrite(HPGL.TMP)");
  rt::text_writeln(g_out, "IN;");
  rt::text_writeln(g_out, "SP1;");

  int pen = 0;  // 1 after a line record
  Real last_x = 0, last_y = 0;
  DrawingRecord rec;
  while (!rt::text_eof(in)) {
    zev_graph::read_drawing_record(in, 20, &rec);
    const Real* n = rec.n;
    if (rec.letter == "R") {
      pen = 0;
      cmd("PU", n[0], n[1]);
      cmd("EA", n[2], n[3]);
    } else if (rec.letter == "L") {
      // Exact equality of the numbers as read joins the line to the last one.
      if (n[0] == last_x && n[1] == last_y && pen == 1) {
        cmd("PA", n[2], n[3]);
      } else {
        cmd("PU", n[0], n[1]);
        cmd("PD", n[2], n[3]);
      }
      pen = 1;
      last_x = n[2];
      last_y = n[3];
    } else if (rec.letter == "K") {
      pen = 0;
      cmd("PU", n[0], n[1]);
      rt::text_writeln(g_out, "CI" + rt::int_str(rt::round32(n[2] * 40)) + ";");
    } else if (rec.letter == "B") {
      pen = 0;
      cmd("PU", rec.xs, rec.ys);
      rt::text_writeln(g_out, "PD;");
      rt::text_writeln(g_out, "AA" + px(n[0]) + "," + py(n[1]) + "," +
                                  rt::int_str(rt::round32(n[3] - n[2])) + ",5;");
    }
  }
  rt::text_close(in);
  rt::text_writeln(g_out, "SP0;");
  rt::text_close(g_out);
  dos::halt(0);
}
