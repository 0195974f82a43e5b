// table.inf, the tablet calibration: two whole numbers, two reals and the
// mouse line, read by every converter and the tracing program. Whatever the
// file holds, the reader returns with numbers (no NaN) and each whole number
// it accepts is the one the C library reads from the same text.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/numtext.h"
#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "support.h"

namespace {

// A decimal whole number the reader accepts is strtol's, and fits 32 bits.
void check_whole(const std::string& line) {
  int32_t v = 0;
  if (!rt::val_long(line, &v)) return;
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) fuzz::fail("val_long took blanks");
  size_t d = i + (line[i] == '+' || line[i] == '-');
  if (d < line.size() && line[d] == '$') return;  // hexadecimal: the 32-bit pattern
  errno = 0;
  char* end = nullptr;
  long long ref = std::strtoll(line.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || ref != v) fuzz::fail("val_long and strtoll differ on \"" + line + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  fuzz::put_file("table.inf", data, size);
  zev_graph::reset();
  zev_graph::read_tablet_calibration();
  const zev_graph::TabletCalibration& c = zev_graph::calibration;
  if (std::isnan(c.width_mm) || std::isnan(c.height_mm)) fuzz::fail("a size that is not a number");

  // The quiet reader (setup, the batch converter) reads the same values and
  // names a line that really is no number.
  zev_graph::TabletCalibration q;
  int bad_line = -1;
  std::string bad_text;
  if (zev_graph::read_calibration_file("table.inf", &q, &bad_line, &bad_text) != 0) fuzz::fail("table.inf not read");
  if (q.steps_x != c.steps_x || q.steps_y != c.steps_y || std::memcmp(&q.width_mm, &c.width_mm, sizeof(double)) ||
      std::memcmp(&q.height_mm, &c.height_mm, sizeof(double)) || q.mouse != c.mouse)
    fuzz::fail("the two calibration readers differ");
  if (bad_line < 0 || bad_line > 4) fuzz::fail("bad line " + std::to_string(bad_line));
  if (bad_line != 0) {
    int32_t w;
    double r;
    bool converts = bad_line <= 2 ? rt::val_long(bad_text, &w) : rt::val_real(bad_text, &r);
    if (converts) fuzz::fail("line " + std::to_string(bad_line) + " named bad converts");
  }

  rt::TextFile f;
  if (rt::text_reset(f, "table.inf") != 0) fuzz::fail("table.inf not opened");
  for (int i = 0; i < 2 && !rt::text_eof(f); ++i) check_whole(rt::text_readln(f, 255));
  rt::text_close(f);
  return 0;
}
