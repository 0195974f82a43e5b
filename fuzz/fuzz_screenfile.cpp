// The temporary file of a saved screen area (fenNNNNN.tmp): a head of five
// 16-bit numbers (corners and row size), then one image row after the
// other. restore_area reads it back in file mode, whatever the file holds:
// a damaged or cut-short file must not draw outside the screen or read
// outside its buffer. The first byte of the input picks whether the area is
// let go afterwards (the file erased); the file is the rest.
//
// Inputs that start with 'S' are a round trip instead: a rectangle taken
// from the input is saved to a file and restored, and the screen must be as
// before.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "support.h"
#include "ui/fenster.h"

namespace {

std::vector<uint8_t> screen_now() {
  return std::vector<uint8_t>(graph::framebuffer(),
                              graph::framebuffer() + graph::screen_width() * graph::screen_height());
}

void round_trip(FuzzedDataProvider& in) {
  // Corners as the toolkit gives them, top left first; anywhere on or off
  // the screen.
  int16_t c[4];
  for (int16_t& v : c) v = in.ConsumeIntegralInRange<int16_t>(-700, 1300);
  if (c[0] > c[2]) std::swap(c[0], c[2]);
  if (c[1] > c[3]) std::swap(c[1], c[3]);
  std::vector<uint8_t> before = screen_now();
  fenster::saved_area a;
  a.file_name = "fen*.tmp";
  fenster::save_area(a, 1, c[0], c[1], c[2], c[3]);
  if (fenster::area_result != 0) return;  // too large a row, say: nothing saved
  if (a.file_name.empty() || !fenster::file_exists(a.file_name)) fuzz::fail("saved area without its file");
  fuzz::paint_pattern();
  graph::set_fill_style_solid(4);
  graph::bar(0, 0, graph::screen_width() - 1, graph::screen_height() - 1);
  fenster::restore_area(a, 1);
  if (fenster::area_result != 0) fuzz::fail("restore of a fresh file failed");
  std::vector<uint8_t> after = screen_now();
  const int w = graph::screen_width(), h = graph::screen_height();
  int x1 = std::min(c[0], c[2]), x2 = std::max(c[0], c[2]), y1 = std::min(c[1], c[3]), y2 = std::max(c[1], c[3]);
  for (int y = std::max(0, y1); y <= std::min(h - 1, y2); ++y)
    for (int x = std::max(0, x1); x <= std::min(w - 1, x2); ++x)
      if (after[static_cast<size_t>(y) * w + x] != before[static_cast<size_t>(y) * w + x])
        fuzz::fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " of the area (" + std::to_string(c[0]) +
                   "," + std::to_string(c[1]) + ")-(" + std::to_string(c[2]) + "," + std::to_string(c[3]) +
                   ") not restored");
  fuzz::paint_pattern();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  fuzz::start_screen();
  fenster::area_beep = false;
  fuzz::paint_pattern();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  if (size == 0) return 0;
  if (data[0] == 'S') {
    FuzzedDataProvider in(data + 1, size - 1);
    round_trip(in);
    return 0;
  }
  const uint8_t release = data[0] & 1;
  fuzz::put_file("fen12345.tmp", data + 1, size - 1);
  fenster::saved_area a;
  a.file_name = "FEN12345.TMP";
  fenster::restore_area(a, release);
  if (release && fenster::file_exists("FEN12345.TMP")) fuzz::fail("the released area's file is still there");
  return 0;
}
