// nuvrak in a real SDL window on a virtual X display: without a mouse it
// waits in box 14, idle, until a key sent with xdotool ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "support/progtest.h"
#include "support/xdisplay.h"
#include "ui/uitest.h"

namespace {

using namespace std::chrono_literals;

TEST(SdlWindow, NuvrakWithoutMouseWaitsIdleInBox14) {
  if (!zevtest::have("Xvfb") || !zevtest::have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
  zevtest::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start()) << "Xvfb did not start";
  const std::string display = xvfb.display();

  zevtest::TempDir dir;
  ASSERT_TRUE(zevtest::file_exists(zevtest::progdir() + "/nuvrak")) << "nuvrak is missing from the build";
  dir.copy_from_progdir("nuvrak");
  dir.copy_from_progdir("ZEVANORT.box");
  dir.write("start.inf", "1\r\n");
  zevtest::Start how;
  how.cwd = dir.path();
  how.env = {{"DISPLAY", display},      {"ZEVANORT_MOUSE", "off"},
             {"ZEVANORT_VIDEO", ""},    {"ZEVANORT_SCRIPT", ""},
             {"ZEVANORT_GRAPHICS", ""}, {"ZEVANORT_DRIVES", "C=/;D=" + dir.path() + ":100000000:50000000"}};
  pid_t nuvrak = zevtest::start({dir.file("nuvrak")}, how);
  std::string window = zevtest::find_window(display, "ZEVANORT", 20);
  if (window.empty()) kill(nuvrak, SIGKILL), waitpid(nuvrak, nullptr, 0);
  ASSERT_FALSE(window.empty()) << "no window titled ZEVANORT";

  // The box waits for a key: measure what the waiting costs.
  std::this_thread::sleep_for(1s);
  double percent = zevtest::idle_cpu_percent(nuvrak, 4s, zevtest::CpuTime::schedstat, "idle CPU of the waiting window");
  EXPECT_LT(percent, 1.0) << "the waiting window spins";
  EXPECT_TRUE(zevtest::running(nuvrak)) << "nuvrak ended without a key";

  // What the window shows: box 14, as the headless screen draws it.
  {
    zevtest::Geometry geo = zevtest::window_geometry(display, window);
    EXPECT_EQ(geo.w, 640);  // the whole factor that fits 1024 x 768
    EXPECT_EQ(geo.h, 480);
    std::string shot = dir.file("window.png"), err;
    EXPECT_TRUE(zevtest::grab(display, geo, shot, 1, &err)) << "no picture of the window: " << err;
    EXPECT_EQ(uitest::compare_golden(shot, "programs", "nuvrak_box14.png"), "");
  }

  zevtest::xdotool(display, "windowfocus --sync " + window);
  zevtest::xdotool(display, "key --delay 100 Return");
  EXPECT_EQ(zevtest::wait_for(nuvrak, 10s), 0) << "nuvrak did not end on the key";
  EXPECT_EQ(dir.read("sp.inf"), "0\r\n");
}

}  // namespace
