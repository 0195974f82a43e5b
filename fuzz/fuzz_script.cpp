// The input script of the headless screen (ZEVANORT_SCRIPT): keys, text,
// pointer moves, button presses, waits and screenshots, one command a line.
// The script is read anew for each input (headless_reset) and played to its
// end by a program that takes every key and every mouse change. A line that
// is not right is refused with a message; nothing else may go wrong.
//
// Screenshots land in the working folder: a "shot" line's '/' becomes '_',
// so that no input writes elsewhere.
#include <cstdlib>

#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "platform/input/keyboard.h"
#include "platform/video/backends.h"
#include "support.h"
#include "ui/screen.h"

namespace {

std::string g_script;

std::string confine_shots(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find('\n', pos);
    if (end == std::string::npos) end = s.size();
    size_t a = s.find_first_not_of(" \t", pos);
    if (a < end && s.compare(a, 4, "shot") == 0)
      for (size_t i = a; i < end; ++i)
        if (s[i] == '/') s[i] = '_';
    pos = end + 1;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_script = fuzz::enter_work_dir() + "/script.txt";
  fuzz::put_file("script.txt", "");
  setenv("ZEVANORT_VIDEO", "headless", 1);
  setenv("ZEVANORT_SCRIPT", g_script.c_str(), 1);
  screen::screen_start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  fuzz::put_file("script.txt", confine_shots(data, size));
  video::headless_reset();
  // The refusals of bad lines go to standard error; at the fuzzer's pace
  // they would drown its own output.
  fuzz::hush_stderr(true);
  video::headless_open();
  // A program that reads every key, mouse change and close request, and
  // lets time pass while nothing comes, until the script has nothing more
  // to give.
  for (int polls = 0; kbd::source_can_answer(); ++polls) {
    if (polls > 5000000) fuzz::fail("the script does not come to an end");
    (void)kbd::take_close();
    if (kbd::key_pressed()) {
      kbd::read_key();
      continue;
    }
    screen::maus_read();
    if (screen::maus_x < 0 || screen::maus_y < 0 || screen::maus_x >= graph::screen_width() ||
        screen::maus_y >= graph::screen_height())
      fuzz::fail("pointer off the screen");
    clk::delay_ms(20);
  }
  fuzz::hush_stderr(false);
  return 0;
}
