// A box text file (ZEVANORT.box, datei.box): boxles looks up one box and
// keeps at most 30 lines of 60 characters; boxoeffnen then draws it in a
// message box on the screen and boxschliessen restores what was under it.
// The box number and the box width come from the end of the input, the
// file is the rest.
#include <fuzzer/FuzzedDataProvider.h>

#include "platform/graph/graph.h"
#include "support.h"
#include "ui/boxen.h"
#include "ui/buttons.h"

namespace {

void check_box_text() {
  const boxen::BoxText& t = boxen::box_text;
  if (t.count < 0 || t.count > 30) fuzz::fail("box text of " + std::to_string(t.count) + " lines");
  for (int i = 1; i <= t.count; ++i) {
    if (t.lines[i].size() > 60) fuzz::fail("box line longer than 60");
    for (char c : t.lines[i])
      if (c == '\r' || c == '\n' || c == '\x1A') fuzz::fail("line end inside a box line");
  }
  if (!t.lines[t.count + 1].empty()) fuzz::fail("the line after the last one is not empty");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  fuzz::start_screen();
  fuzz::paint_pattern();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  FuzzedDataProvider in(data, size);
  std::string number = std::to_string(in.ConsumeIntegralInRange<int>(0, 40));
  // The programs open their boxes two thirds of the screen wide; any width
  // up to the whole screen is tried.
  int16_t width = in.ConsumeIntegralInRange<int16_t>(80, 639);
  std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
  fuzz::put_file("box.box", file.data(), file.size());

  boxen::boxen_reset();
  boxen::boxles(number, "box.box");
  if (boxen::box_result != 0) fuzz::fail("box.box not read");
  check_box_text();

  // The same box on the screen: the pixels under it come back.
  std::vector<uint8_t> before(graph::framebuffer(),
                              graph::framebuffer() + graph::screen_width() * graph::screen_height());
  boxen::boxoeffnen(1, 2, number, "box.box", width);
  check_box_text();
  boxen::boxschliessen();
  if (!std::equal(before.begin(), before.end(), graph::framebuffer()))
    fuzz::fail("the screen under the box is not restored");
  return 0;
}
