// oeffnen in a real SDL window on a virtual X display, driven by xdotool:
// the question answered with Tab and Enter, the open dialog idle in its
// name field (its processor share measured), a name typed and Enter; the
// line in oef.inf tells that the keys of the window reached the dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/progtest.h"
#include "support/xdisplay.h"

namespace {

using namespace std::chrono_literals;

TEST(OeffnenWindow, OpenDialogIdlesAndTakesTheWindowsKeys) {
  ASSERT_TRUE(zevtest::have("Xvfb") && zevtest::have("xdotool"))
      << "Xvfb and xdotool are needed (scripts/deps.sh --test)";
  zevtest::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start()) << "Xvfb did not start";
  const std::string display = xvfb.display();

  zevtest::ProgTree tree({"oeffnen", "ZEVANORT.box", "datei.box"});
  ASSERT_FALSE(HasFailure());
  tree.put("ziel/HAUS.ZEV", "x");
  const std::string& root = tree.root();

  zevtest::Start how;
  how.cwd = root + "/prog";
  how.env = {{"DISPLAY", display},   {"ZEVANORT_VIDEO", ""},    {"ZEVANORT_SCRIPT", ""},
             {"ZEVANORT_MOUSE", ""}, {"ZEVANORT_GRAPHICS", ""}, {"ZEVANORT_DRIVES", "C=" + root}};
  pid_t prog = zevtest::start({root + "/prog/oeffnen"}, how);
  auto x = [&](const std::string& args) { zevtest::xdotool(display, args); };
  std::string window = zevtest::find_window(display, "ZEVANORT", 20);
  EXPECT_FALSE(window.empty()) << "no window titled ZEVANORT";
  if (!window.empty()) {
    std::this_thread::sleep_for(1s);
    x("windowfocus --sync " + window);
    // Tab moves the focus to "Öffnen", Enter chooses it.
    x("key --delay 300 Tab Return");

    // The dialog waits in its name field, the cursor blinking.
    std::this_thread::sleep_for(2s);
    double percent =
        zevtest::idle_cpu_percent(prog, 5s, zevtest::CpuTime::ticks, "idle processor share of the open dialog");
    EXPECT_LT(percent, 10.0) << "the waiting dialog spins";

    for (int i = 0; i < 5; ++i) x("key --delay 100 Delete");
    x("type --delay 150 haus");
    x("key --delay 300 Return");
  }
  EXPECT_EQ(zevtest::wait_for(prog, 15s), 0) << "oeffnen did not end on the keys";
  EXPECT_EQ(zevtest::read_file(root + "/prog/oef.inf"), "C:\\ZIEL\\HAUS.ZEV\r\n");
}

}  // namespace
