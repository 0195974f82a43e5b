// The drawing file zev.tmp as both converters read it: the HPGL converter
// with lines cut to 20 characters until the end of the file, the converter
// program with 255 characters, one pass after the other over the rewound
// file (a raster page in bands). Every pass must read the same records, and
// every number that the reader takes must be the number a C library reads
// from the same text. The batch converter reads each record once for both
// (read_drawing_record_pair): it must see what each of them sees.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/numtext.h"
#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "support.h"

namespace {

using zev_graph::DrawingRecord;

void check_line(const std::string& s, size_t limit) {
  if (s.size() > limit) fuzz::fail("line longer than its limit");
  for (char c : s)
    if (c == '\r' || c == '\n' || c == '\x1A') fuzz::fail("line end or Ctrl-Z inside a line");
}

bool same(const DrawingRecord& a, const DrawingRecord& b) {
  for (int i = 0; i < 4; ++i)
    if (std::memcmp(&a.n[i], &b.n[i], sizeof(double)) != 0) return false;
  return a.letter == b.letter && std::memcmp(&a.r, &b.r, sizeof(double)) == 0 &&
         std::memcmp(&a.xs, &b.xs, sizeof(double)) == 0 && std::memcmp(&a.ys, &b.ys, sizeof(double)) == 0;
}

// A number the reader accepts is the one strtod reads from the whole text.
void check_value(const std::string& line) {
  double v = 0;
  if (!rt::val_real(line, &v)) return;
  char* end = nullptr;
  double ref = std::strtod(line.c_str(), &end);
  if (*end != '\0') fuzz::fail("val_real took \"" + line + "\", strtod stops early");
  if (std::memcmp(&v, &ref, sizeof v) != 0 && !(std::isnan(v) && std::isnan(ref)))
    fuzz::fail("val_real and strtod differ on \"" + line + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  fuzz::put_file("zev.tmp", data, size);
  rt::TextFile f;
  DrawingRecord rec;

  // The HPGL converter.
  if (rt::text_reset(f, "zev.tmp") != 0) fuzz::fail("zev.tmp not opened");
  size_t records = 0;
  while (!rt::text_eof(f)) {
    zev_graph::read_drawing_record(f, 20, &rec);
    check_line(rec.letter, 20);
    if (++records > size) fuzz::fail("more records than bytes");
  }
  rt::text_close(f);

  // The converter program: two passes over the rewound file.
  if (rt::text_reset(f, "zev.tmp") != 0) fuzz::fail("zev.tmp not opened");
  std::vector<DrawingRecord> first;
  do {
    zev_graph::read_drawing_record(f, 255, &rec);
    check_line(rec.letter, 255);
    first.push_back(rec);
    if (first.size() > size + 1) fuzz::fail("more records than bytes");
  } while (!rt::text_eof(f));
  rt::text_rewind(f);
  size_t i = 0;
  do {
    zev_graph::read_drawing_record(f, 255, &rec);
    if (i >= first.size() || !same(rec, first[i])) fuzz::fail("the second pass reads other records");
    ++i;
  } while (!rt::text_eof(f));
  if (i != first.size()) fuzz::fail("the second pass reads fewer records");
  rt::text_close(f);

  // Both readers at once (the batch converter's reading): the same records
  // as each reader on its own.
  rt::TextFile fp, f20;
  if (rt::text_reset(f, "zev.tmp") != 0 || rt::text_reset(fp, "zev.tmp") != 0 || rt::text_reset(f20, "zev.tmp") != 0)
    fuzz::fail("zev.tmp not opened");
  DrawingRecord full, plot, rec20;
  while (!rt::text_eof(fp)) {
    zev_graph::read_drawing_record_pair(fp, &full, &plot);
    zev_graph::read_drawing_record(f, 255, &rec);
    zev_graph::read_drawing_record(f20, 20, &rec20);
    if (!same(full, rec)) fuzz::fail("the pair's full record differs from the converter program's");
    if (!same(plot, rec20)) fuzz::fail("the pair's plot record differs from the HPGL converter's");
  }
  if (!rt::text_eof(f) || !rt::text_eof(f20)) fuzz::fail("the pair ends before the readers");
  rt::text_close(fp);
  rt::text_close(f20);
  rt::text_close(f);

  // Each line of the file as a value line.
  if (rt::text_reset(f, "zev.tmp") != 0) fuzz::fail("zev.tmp not opened");
  while (!rt::text_eof(f)) check_value(rt::text_readln(f, 255));
  rt::text_close(f);
  return 0;
}
