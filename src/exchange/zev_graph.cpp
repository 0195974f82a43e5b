#include "exchange/zev_graph.h"

#include "common/numtext.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"

namespace zev_graph {

TabletCalibration calibration;

namespace {

void bad_number(const std::string& line) {
  con::write_line("Fehler: " + line + "nicht richtig interpretiert");
  con::write_line(T("Bitte Digitizer-Maße neu eingeben und abspeichern"));
}

void read_whole(rt::TextFile& f, int32_t* v) {
  std::string line = rt::text_readln(f, 255);
  if (!rt::val_long(line, v)) {
    bad_number(line);
    *v = 0;
  }
}

void read_real(rt::TextFile& f, Real* v) {
  std::string line = rt::text_readln(f, 255);
  if (!rt::val_real(line, v)) {
    bad_number(line);
    *v = 0;
  }
}

}  // namespace

void read_tablet_calibration() {
  rt::TextFile f;
  int e = rt::text_reset(f, "table.inf");
  if (e != 0) {
    rt::open_failure_report("Reset von table.inf von zev_graph meldet Fehler:", e);
    return;
  }
  read_whole(f, &calibration.steps_x);
  read_whole(f, &calibration.steps_y);
  read_real(f, &calibration.width_mm);
  read_real(f, &calibration.height_mm);
  calibration.mouse = rt::text_readln(f, 255) == "1";
  rt::text_close(f);
}

Real drawing_value(const std::string& line) {
  Real v;
  return rt::val_real(line, &v) ? v : 0.0;
}

void read_drawing_record(rt::TextFile& f, size_t limit, DrawingRecord* rec) {
  *rec = DrawingRecord{};
  rec->letter = rt::text_readln(f, limit);
  for (int i = 0; i < 3; ++i) rec->n[i] = drawing_value(rt::text_readln(f, limit));
  if (rec->letter == "K") {
    rt::text_readln(f, limit);
    rt::text_readln(f, limit);
  } else {
    rec->n[3] = drawing_value(rt::text_readln(f, limit));
  }
  if (rec->letter == "B") {
    rec->r = drawing_value(rt::text_readln(f, limit));
    rec->xs = drawing_value(rt::text_readln(f, limit));
    rec->ys = drawing_value(rt::text_readln(f, limit));
    rt::text_readln(f, limit);
    rt::text_readln(f, limit);
  }
}

void reset() { calibration = TabletCalibration{}; }

}  // namespace zev_graph
