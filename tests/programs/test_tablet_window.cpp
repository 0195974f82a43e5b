// tablet in a real SDL window on a virtual X display, driven with xdotool:
// two clicks make a line with the rubber band following the pointer, the
// save button writes it; closing the window leaves without saving.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "support/progtest.h"
#include "support/tablet.h"
#include "support/xdisplay.h"
#include "ui/uitest.h"

namespace {

using namespace std::chrono_literals;

class TabletWindow : public ::testing::Test {
 protected:
  zevtest::Xvfb xvfb_;
  std::string display_;
  // The program directory, the tablet started there and its window.
  zevtest::TempDir dir_;
  pid_t tablet_ = -1;
  std::string window_;

  void SetUp() override {
    if (!zevtest::have("Xvfb") || !zevtest::have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
    ASSERT_TRUE(xvfb_.start()) << "Xvfb did not start";
    display_ = xvfb_.display();
  }

  std::string x(const std::string& args) const { return zevtest::xdotool(display_, args); }

  // tablet started in a fresh program directory, dir_; the test ends when
  // its window does not show.
  void start_tablet() {
    zevtest::tablet::prepare(dir_);
    zevtest::Start how;
    how.cwd = dir_.path();
    how.env = {{"DISPLAY", display_},   {"ZEVANORT_MOUSE", ""},    {"ZEVANORT_VIDEO", ""},
               {"ZEVANORT_SCRIPT", ""}, {"ZEVANORT_GRAPHICS", ""}, {"ZEVANORT_DRIVES", "C=/"}};
    tablet_ = zevtest::start({dir_.file("tablet")}, how);
    window_ = zevtest::find_window(display_, "ZEVANORT - Zeichnen", 20);
    ASSERT_FALSE(window_.empty()) << "no window titled ZEVANORT - Zeichnen";
  }

  // A click at a pixel of the 640 x 480 screen (the window shows it at
  // factor 1 on this display).
  void click(int px, int py, int button = 1) {
    x("mousemove --window " + window_ + " " + std::to_string(px) + " " + std::to_string(py));
    std::this_thread::sleep_for(150ms);
    x("click " + std::to_string(button));
    std::this_thread::sleep_for(150ms);
  }

  // The window's pixels, grabbed from the display.
  bool grab(const std::string& png) {
    zevtest::Geometry geo = zevtest::window_geometry(display_, window_);
    geo.w = 640;
    geo.h = 480;
    return zevtest::grab(display_, geo, png);
  }
};

TEST_F(TabletWindow, TwoClicksMakeALineAndTheSaveButtonWritesIt) {
  ASSERT_NO_FATAL_FAILURE(start_tablet());

  // Waiting costs next to nothing.
  std::this_thread::sleep_for(1s);
  double percent = zevtest::idle_cpu_percent(tablet_, 3s, zevtest::CpuTime::ticks, "idle CPU of the tracing window");
  EXPECT_LT(percent, 5.0) << "the waiting window spins";

  click(100, 100);
  // The rubber band follows the pointer: its middle lies on the line from
  // the first point, inverted over the blue area (yellow).
  x("mousemove --window " + window_ + " 300 200");
  std::this_thread::sleep_for(300ms);
  if (grab(dir_.file("band.png"))) {
    uitest::Image img;
    ASSERT_TRUE(uitest::read_png(dir_.file("band.png"), &img));
    const uint8_t* p = &img.rgb[(150 * img.w + 200) * 3];
    EXPECT_EQ((p[0] << 16) | (p[1] << 8) | p[2], 0xFFFF55) << "no rubber band at (200, 150)";
  }
  click(200, 100);
  click(300, 300, 3);  // the right button ends the chain
  click(531, 456);     // "Speichern"
  std::this_thread::sleep_for(500ms);
  x("key --delay 100 Return");
  EXPECT_EQ(zevtest::wait_for(tablet_, 10s), 0);
  EXPECT_EQ(dir_.read("zev.tmp"), "L\r\n37.50\r\n33.50\r\n75.00\r\n33.50\r\n");
  EXPECT_EQ(dir_.read("speich.inf"), "\r\n");
}

// Closing the window is "Ende": with a line traced it asks first, and the
// program goes on until "Ja".
TEST_F(TabletWindow, ClosingTheWindowAsksAndThenLeavesWithoutSaving) {
  ASSERT_NO_FATAL_FAILURE(start_tablet());
  std::this_thread::sleep_for(500ms);
  click(100, 100);
  click(200, 100);
  ASSERT_TRUE(zevtest::send_close(display_, std::stoul(window_)));
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(zevtest::running(tablet_)) << "the close ended the program without its question";
  x("key --window " + window_ + " j");
  EXPECT_EQ(zevtest::wait_for(tablet_, 10s), 0);
  EXPECT_EQ(dir_.read("speich.inf"), "?\r\n");
  EXPECT_EQ(dir_.read("zev.tmp"), "L\r\n37.50\r\n33.50\r\n75.00\r\n33.50\r\n");
}

// The wheel of a real mouse zooms at the pointer: six notches up at
// (200, 150) make 8x around the point there, (75, 52.25) mm, and a line
// from that pixel 40 pixels to the right is 1.88 mm long. The arrow keys
// move the desktop's pointer with the cross-hair.
TEST_F(TabletWindow, TheWheelZoomsAtThePointerAndTheKeysMoveIt) {
  ASSERT_NO_FATAL_FAILURE(start_tablet());
  std::this_thread::sleep_for(500ms);
  x("mousemove --window " + window_ + " 200 150");
  std::this_thread::sleep_for(200ms);
  for (int i = 0; i < 6; ++i) {
    x("click 4");
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(300ms);
  click(200, 150);
  click(240, 150);
  click(240, 150, 3);

  // Ten steps right: the pointer goes along.
  const zevtest::Geometry geo = zevtest::window_geometry(display_, window_);
  x("key --delay 50 Right Right Right Right Right Right Right Right Right Right");
  std::this_thread::sleep_for(500ms);
  int px = -1, py = -1;
  const std::string at = x("getmouselocation");
  ASSERT_EQ(std::sscanf(at.c_str(), "x:%d y:%d", &px, &py), 2) << at;
  EXPECT_EQ(px - geo.x, 250) << at;
  EXPECT_EQ(py - geo.y, 150) << at;

  x("key --delay 100 e j");
  EXPECT_EQ(zevtest::wait_for(tablet_, 10s), 0);
  EXPECT_EQ(dir_.read("zev.tmp"), "L\r\n75.00\r\n52.25\r\n76.88\r\n52.25\r\n");
}

}  // namespace
