#include "exchange/zev_graph.h"

#include "common/files.h"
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

// The five lines of a calibration file; each bad number goes to on_bad with
// its line number and text.
template <typename OnBad>
void read_lines(rt::TextFile& f, TabletCalibration* c, OnBad on_bad) {
  int32_t* whole[2] = {&c->steps_x, &c->steps_y};
  for (int i = 0; i < 2; ++i) {
    std::string line = rt::text_readln(f, 255);
    if (!rt::val_long(line, whole[i])) {
      on_bad(i + 1, line);
      *whole[i] = 0;
    }
  }
  Real* real[2] = {&c->width_mm, &c->height_mm};
  for (int i = 0; i < 2; ++i) {
    std::string line = rt::text_readln(f, 255);
    if (!rt::val_real(line, real[i])) {
      on_bad(i + 3, line);
      *real[i] = 0;
    }
  }
  c->mouse = rt::text_readln(f, 255) == "1";
}

}  // namespace

void read_tablet_calibration() {
  rt::TextFile f;
  int e = rt::text_reset(f, files::kTableInf);
  if (e != 0) {
    rt::open_failure_report("Reset von table.inf von zev_graph meldet Fehler:", e);
    return;
  }
  read_lines(f, &calibration, [](int, const std::string& line) { bad_number(line); });
  rt::text_close(f);
}

int read_calibration_file(std::string_view name, TabletCalibration* c, std::vector<BadLine>* bad) {
  bad->clear();
  rt::TextFile f;
  if (int e = rt::text_reset(f, name)) return e;
  read_lines(f, c, [&](int n, const std::string& line) { bad->push_back({n, line}); });
  rt::text_close(f);
  return 0;
}

int read_calibration_file(std::string_view name, TabletCalibration* c, int* bad_line, std::string* bad_text) {
  std::vector<BadLine> bad;
  int e = read_calibration_file(name, c, &bad);
  *bad_line = bad.empty() ? 0 : bad[0].number;
  *bad_text = bad.empty() ? std::string() : bad[0].text;
  return e;
}

Real drawing_value(std::string_view line) {
  Real v;
  return rt::val_real(line, &v) ? v : 0.0;
}

namespace {

// The next line as a value: anything that does not convert reads as 0.
// Inline into the record's reading, which takes four to six of them.
[[gnu::always_inline]] inline Real value_line(rt::TextFile& f, size_t limit) {
  Real v;
  bool ok;
  rt::text_real(f, limit, &v, &ok);
  return ok ? v : 0.0;
}

// The letter line of a record; the numbers start at zero.
[[gnu::always_inline]] inline void begin_record(std::string_view letter, DrawingRecord* rec) {
  // Records of one kind follow each other: the letter is mostly the same.
  if (!(letter.size() == 1 && rec->letter.size() == 1 && rec->letter[0] == letter[0]))
    rec->letter.assign(letter.data(), letter.size());
  rec->figure = figure_of(letter);
  rec->n[3] = rec->r = rec->xs = rec->ys = 0;
}

}  // namespace

// Each line is a view into the file's read buffer, its number converted
// where it lies.
void read_drawing_record(rt::TextFile& f, size_t limit, DrawingRecord* rec) {
  begin_record(rt::text_line(f, limit), rec);
  for (int i = 0; i < 3; ++i) rec->n[i] = value_line(f, limit);
  if (rec->figure == 'K') {
    rt::text_line(f, limit);
    rt::text_line(f, limit);
  } else {
    rec->n[3] = value_line(f, limit);
  }
  if (rec->figure == 'B') {
    rec->r = value_line(f, limit);
    rec->xs = value_line(f, limit);
    rec->ys = value_line(f, limit);
    rt::text_line(f, limit);
    rt::text_line(f, limit);
  }
}

void read_drawing_record_pair(rt::TextFile& f, DrawingRecord* full, DrawingRecord* plot) {
  constexpr size_t kPlotLimit = 20;
  std::string_view line = rt::text_line(f, 255);
  begin_record(line, full);
  begin_record(line.substr(0, kPlotLimit), plot);
  // A value line as both readers see it: the HPGL converter sees only its
  // first 20 characters.
  auto values = [&](Real* a, Real* b) {
    bool ok;
    std::string_view v = rt::text_real(f, 255, a, &ok);
    if (!ok) *a = 0;
    *b = v.size() > kPlotLimit ? drawing_value(v.substr(0, kPlotLimit)) : *a;
  };
  auto skip = [&]() { rt::text_line(f, 0); };
  for (int i = 0; i < 3; ++i) values(&full->n[i], &plot->n[i]);
  if (full->figure == 'K') {
    skip();
    skip();
  } else {
    values(&full->n[3], &plot->n[3]);
  }
  if (full->figure == 'B') {
    values(&full->r, &plot->r);
    values(&full->xs, &plot->xs);
    values(&full->ys, &plot->ys);
    skip();
    skip();
  }
}

void reset() { calibration = TabletCalibration{}; }

}  // namespace zev_graph
