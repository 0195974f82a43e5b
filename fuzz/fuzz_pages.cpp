// zevconv's page formats over any drawing: the first byte chooses the
// layout (the tracing area or the figures' box, a paper to fit on, the
// line width), the rest is the drawing file. Whatever numbers it holds,
// cairo must take every figure (no error state: numbers that are not
// finite or far beyond its fixed-point reach are the sheet's to keep
// away), the page must be the one laid out, and the check whether the
// file is a drawing must answer.
#include <string>

#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "platform/dos/dos.h"
#include "platform/sheet/sheet.h"
#include "support.h"
#include "tools/zevconv/pages.h"
#include "tools/zevconv/source.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  fuzz::keep_fuzzer_signals();
  const uint8_t how = data[0];
  const std::string drawing(reinterpret_cast<const char*>(data + 1), size - 1);

  zevconv::Source src;
  src.bytes = &drawing;
  int error = 0;
  (void)zevconv::not_a_drawing(src, &error);
  if (error != 0) fuzz::fail("a drawing in memory gave a read error");

  zevconv::PageOptions o;
  o.dpi = 10 + (how & 7) * 5;
  o.line_mm = how & 8 ? 3 : 0.25;
  o.fit_drawing = how & 16;
  if (how & 32) zevconv::parse_paper(how & 64 ? "a4" : "30x20", &o);
  o.fit = how & 128;
  zev_graph::TabletCalibration cal;
  cal.width_mm = 240;
  cal.height_mm = 160;

  rt::TextFile f;
  zevconv::Extent figures;
  zev_graph::DrawingRecord rec;
  rt::text_reset_bytes(f, drawing, "-");
  do {
    zev_graph::read_drawing_record(f, 255, &rec);
    zevconv::extent_add(figures, rec);
  } while (!rt::text_eof(f));

  for (sheet::Kind kind : {sheet::Kind::Svg, sheet::Kind::Pdf, sheet::Kind::Png}) {
    sheet::Layout l;
    std::string note;
    if (!zevconv::page_layout(kind, o, cal, o.fit_drawing ? &figures : nullptr, &l, &note).empty()) continue;
    if (!(l.width_mm > 0 && l.height_mm > 0 && l.scale > 0)) fuzz::fail("a page laid out without a size");
    sheet::Sheet s;
    std::string why;
    if (sheet::sheet_begin(s, l, "PAGE.OUT", &why) != 0) fuzz::fail("no page begun: " + why);
    rt::text_rewind(f);
    do {
      zev_graph::read_drawing_record(f, 255, &rec);
      zevconv::draw_on_sheet(s, rec);
    } while (!rt::text_eof(f));
    if (int e = sheet::sheet_end(s, &why)) fuzz::fail("the page did not end: " + std::to_string(e) + " " + why);
  }
  rt::text_close(f);
  dos::erase("PAGE.OUT");
  return 0;
}
