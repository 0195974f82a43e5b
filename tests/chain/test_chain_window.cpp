// The chain in real SDL windows on a virtual X display, driven with xdotool
// as a user would: from the title screen to a saved HPGL file. Each screen
// is waited for by a few of its pixels (the ones its first pass draws, so
// that no key comes before the screen can take it), with generous limits.
// Each window tells its first picture on standard error as
// ZEVANORT_FIRST_FRAME asks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/progtest.h"
#include "support/xdisplay.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The standard palette's colours the probes look for.
constexpr unsigned long kBlack = 0x000000, kRed = 0xAA0000, kDarkGrey = 0x555555, kWhite = 0xFFFFFF;

struct Probe {
  int x, y;
  unsigned long rgb;
};

class ChainWindow : public ::testing::Test {
 protected:
  zevtest::Xvfb xvfb_;
  pid_t launcher_ = -1;
  std::string display_;

  void SetUp() override {
    ASSERT_TRUE(zevtest::have("Xvfb") && zevtest::have("xdotool"))
        << "Xvfb and xdotool are needed (scripts/deps.sh --test)";
    ASSERT_TRUE(xvfb_.start()) << "Xvfb did not start";
    display_ = xvfb_.display();
  }
  void TearDown() override {
    if (launcher_ > 0) {
      kill(-launcher_, SIGKILL);  // the launcher and whatever child it runs
      waitpid(launcher_, nullptr, 0);
    }
  }

  std::string xdotool(const std::string& args) const { return zevtest::xdotool(display_, args, 30); }
  // The window of a program, once it shows; it gets the keyboard.
  std::string window(const std::string& program) const {
    std::string w = zevtest::find_window(display_, program, 60);
    if (!w.empty()) xdotool("windowfocus --sync " + w);
    return w;
  }
  // Waits until every probe shows its colour.
  bool shows(const std::string& window, const std::vector<Probe>& probes, std::chrono::milliseconds limit = 60s) const {
    std::vector<std::pair<int, int>> points;
    for (const Probe& p : probes) points.push_back({p.x, p.y});
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      std::vector<unsigned long> rgb;
      bool all = zevtest::window_pixels(display_, std::stoul(window), points, &rgb);
      for (size_t i = 0; all && i < probes.size(); ++i) all = rgb[i] == probes[i].rgb;
      if (all) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  void click(const std::string& window, int x, int y, int button = 1) const {
    xdotool("mousemove --window " + window + " --sync " + std::to_string(x) + " " + std::to_string(y));
    xdotool("click " + std::to_string(button));
  }
  void keys(const std::string& names) const { xdotool("key --delay 100 " + names); }
};

TEST_F(ChainWindow, FromTheTitleScreenToASavedHpglFile) {
  zevtest::TempDir tmp;
  const std::string root = zevtest::real_path(tmp.path());
  const std::string prog = root + "/c/ZEVANORT", user = root + "/e/PLAENE";
  fs::create_directories(prog);
  fs::create_directories(user);
  ASSERT_EQ(zevtest::install(prog, {"zevanort", "nuvrak", "oeffnen", "tablet", "brelvo", "tamor", "kelin", "sordan",
                                    "pivel", "speicher", "ZEVANORT.box", "datei.box", "VERKNUPF.RZB", "table.inf"}),
            "")
      << "missing from the build";

  auto t0 = Clock::now();
  zevtest::Start how;
  how.cwd = user;
  how.own_group = true;
  how.file = prog + "/zevanort";
  how.env = {{"ZEVANORT_VIDEO", ""},
             {"ZEVANORT_SCRIPT", ""},
             {"ZEVANORT_GRAPHICS", ""},
             {"ZEVANORT_MOUSE", ""},
             {"DISPLAY", display_},
             {"ZEVANORT_DRIVES", "C=" + root + "/c;E=" + root + "/e"},
             {"ZEVANORT_PATH", "C:\\ZEVANORT"},
             {"ZEVANORT_FIRST_FRAME", "1"}};
  how.quiet = true;
  how.err = ::open((root + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  launcher_ = zevtest::start({"zevanort"}, how);
  ::close(how.err);

  // The title screen with its question: "Neu".
  std::string w = window("oeffnen");
  ASSERT_FALSE(w.empty()) << "no window titled oeffnen";
  ASSERT_TRUE(shows(w, {{206, 270, kRed}})) << "the question did not show";
  keys("n");

  // Tracing: a line of two clicks, Esc ends it, "s" asks for the name.
  w = window("tablet");
  ASSERT_FALSE(w.empty()) << "no window titled tablet";
  ASSERT_TRUE(shows(w, {{0, 456, kBlack}, {1, 456, kWhite}})) << "the tracing screen did not show";
  click(w, 100, 100);
  click(w, 200, 100);
  ASSERT_TRUE(shows(w, {{150, 100, kWhite}})) << "no line traced";
  keys("Escape s");
  ASSERT_TRUE(shows(w, {{184, 258, kDarkGrey}})) << "no name field";
  xdotool("type --delay 100 HAUS");
  keys("Return");

  // The format choice: HPGL ticked, "o" for OK; the save dialog takes the
  // preset E:\PLAENE\HAUS.HGL; "b" for Beenden, and again in the warning
  // box (the own format was not saved).
  w = window("speicher");
  ASSERT_FALSE(w.empty()) << "no window titled speicher";
  ASSERT_TRUE(shows(w, {{145, 382, kRed}})) << "the format choice did not show";
  click(w, 154, 207);
  ASSERT_TRUE(shows(w, {{150, 207, kBlack}})) << "HPGL not ticked";
  keys("o");
  // The lists' cursors are dark grey while the name field has the focus.
  ASSERT_TRUE(shows(w, {{112, 215, kDarkGrey}})) << "the save dialog did not show";
  // Enter saves, and the "b" typed right after it, while the dialog closes
  // and the format choice comes back, waits for the format choice: it is
  // "Beenden" there, and the warning box shows (the own format was not
  // saved).
  keys("Return b");
  ASSERT_TRUE(shows(w, {{188, 287, kRed}})) << "the warning box did not show";
  keys("b");

  ASSERT_EQ(zevtest::wait_for(launcher_, 60s), 0) << "the launcher did not end";
  launcher_ = -1;
  std::printf("the chain in windows took %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());

  // The saved file is what the HPGL converter makes of the traced line.
  EXPECT_EQ(zevtest::read_file(prog + "/zev.tmp"), "L\r\n37.50\r\n33.50\r\n75.00\r\n33.50\r\n");
  EXPECT_EQ(zevtest::read_file(user + "/HAUS.HGL"), "IN;\r\nSP1;\r\nPU1500,5060;\r\nPD3000,5060;\r\nSP0;\r\n");
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(user)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"HAUS.HGL"});

  // Each window told its first picture, as ZEVANORT_FIRST_FRAME asks.
  const std::string err = zevtest::read_file(root + "/err.txt");
  for (const char* p : {"oeffnen", "tablet", "speicher"})
    EXPECT_NE(err.find(std::string("ZEVANORT_FIRST_FRAME ") + p + " "), std::string::npos) << p << "\n" << err;
}

}  // namespace
