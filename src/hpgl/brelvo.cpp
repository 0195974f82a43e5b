// brelvo: the HPGL converter. Reads table.inf and zev.tmp and writes the
// plotter commands to HPGL.TMP, one command a line. A run that stops on an
// error leaves no HPGL.TMP, so a failure never reaches the user as a saved
// file.
#include <string>

#include "common/files.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "hpgl/hpgl.h"
#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"

namespace {

constexpr const char* kOutput = files::kHpglTmp;
constexpr size_t kChunk = 32768;

rt::TextFile g_out;
bool g_unfinished = false;  // HPGL.TMP created and not yet closed

void erase_unfinished() {
  if (g_unfinished) dos::erase(kOutput);
}

}  // namespace

int main() {
  zev_graph::read_tablet_calibration();

  rt::TextFile in;
  int e = rt::text_reset(in, files::kZevTmp);
  if (e != 0) {
    rt::open_failure_report("Reset von zev.TMP von Tamor meldet Fehler:", e);
    (void)dos::erase(kOutput);  // an earlier run's plot is not this drawing's
    dos::halt(0);
  }
  dos::exit_chain_add(erase_unfinished);
  e = rt::text_rewrite(g_out, kOutput);
  if (e != 0) rt::run_error(e, std::string("Rewrite(") + kOutput + ")");
  g_unfinished = true;

  hpgl::Plotter plot;
  std::string text;
  hpgl::plot_begin(plot, zev_graph::calibration.height_mm, text);
  zev_graph::DrawingRecord rec;
  while (!rt::text_eof(in)) {
    zev_graph::read_drawing_record(in, 20, &rec);
    hpgl::plot_record(plot, rec, text);
    if (text.size() >= kChunk) {
      rt::text_write(g_out, text);
      text.clear();
    }
  }
  rt::text_close(in);
  hpgl::plot_end(plot, text);
  rt::text_write(g_out, text);
  rt::text_close(g_out);
  g_unfinished = false;
  dos::halt(0);
}
