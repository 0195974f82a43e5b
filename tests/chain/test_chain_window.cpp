// The chain in the launcher's one window on a virtual X display, driven
// with xdotool as a user would: from the title screen to saved files in one
// top-level window whose title names the step, the converters' progress
// shown while they run, the window's close as each screen's own way out
// (sent as a window manager sends it), one run at a time, and the picture
// scaled in a resized window. Each screen is waited for by a few of its
// pixels (the ones its first pass draws, so that no key comes before the
// screen can take it), with generous limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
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
constexpr unsigned long kBlack = 0x000000, kBlue = 0x0000AA, kRed = 0xAA0000, kGrey = 0xAAAAAA, kDarkGrey = 0x555555,
                        kWhite = 0xFFFFFF;

struct Probe {
  int x, y;
  unsigned long rgb;
};

// The programs a run needs, and the box files.
const std::vector<std::string> kSuite = {"zevanort",     "nuvrak",    "oeffnen",      "tablet",   "brelvo",
                                         "tamor",        "kelin",     "sordan",       "pivel",    "speicher",
                                         "ZEVANORT.box", "datei.box", "VERKNUPF.RZB", "table.inf"};

// Every file below a folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> r;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) r[e.path().string()] = zevtest::read_file(e.path().string());
  return r;
}

class ChainWindow : public ::testing::Test {
 protected:
  zevtest::Xvfb xvfb_;
  std::string display_;
  zevtest::TempDir tmp_;
  std::string root_, prog_, user_;
  std::vector<pid_t> launchers_;

  void SetUp() override { start_display("1024x768x24"); }
  void start_display(const std::string& screen) {
    ASSERT_TRUE(zevtest::have("Xvfb") && zevtest::have("xdotool"))
        << "Xvfb and xdotool are needed (scripts/deps.sh --test)";
    ASSERT_TRUE(xvfb_.start(screen)) << "Xvfb did not start";
    display_ = xvfb_.display();
    root_ = zevtest::real_path(tmp_.path());
    prog_ = root_ + "/c/ZEVANORT";
    user_ = root_ + "/e/PLAENE";
    fs::create_directories(prog_);
    fs::create_directories(user_);
    ASSERT_EQ(zevtest::install(prog_, kSuite), "") << "missing from the build";
  }
  void TearDown() override {
    for (pid_t p : launchers_) {
      kill(-p, SIGKILL);  // the launcher and whatever child it runs
      waitpid(p, nullptr, 0);
    }
  }

  // A launcher started from the user's folder, its output in out.N and
  // err.N of the temporary folder.
  pid_t launch(const std::map<std::string, std::string>& more = {}) {
    zevtest::Start how;
    how.cwd = user_;
    how.own_group = true;
    how.file = prog_ + "/zevanort";
    how.env = {{"ZEVANORT_VIDEO", ""},
               {"ZEVANORT_SCRIPT", ""},
               {"ZEVANORT_GRAPHICS", ""},
               {"ZEVANORT_MOUSE", ""},
               {"ZEVANORT_WINDOW", ""},
               {"DISPLAY", display_},
               {"ZEVANORT_DRIVES", "C=" + root_ + "/c;E=" + root_ + "/e"},
               {"ZEVANORT_PATH", "C:\\ZEVANORT"},
               {"ZEVANORT_FIRST_FRAME", "1"},
               {"ZEVANORT_TRACE", root_ + "/trace.txt"}};
    for (const auto& [k, v] : more) how.env[k] = v;
    const std::string n = std::to_string(launchers_.size());
    how.quiet = true;
    how.out = ::open((root_ + "/out." + n).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    how.err = ::open((root_ + "/err." + n).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = zevtest::start({"zevanort"}, how);
    ::close(how.out);
    ::close(how.err);
    launchers_.push_back(pid);
    return pid;
  }
  // Waits for a launcher to end; answers its exit code.
  int ended(pid_t pid, std::chrono::milliseconds limit = 60s) {
    int code = zevtest::wait_for(pid, limit);
    if (code != -1) launchers_.erase(std::find(launchers_.begin(), launchers_.end(), pid));
    return code;
  }
  std::string out(int n) const { return zevtest::read_file(root_ + "/out." + std::to_string(n)); }
  std::string err(int n) const { return zevtest::read_file(root_ + "/err." + std::to_string(n)); }
  // The programs that started in the runs so far, from the trace.
  std::set<std::string> started() const {
    std::set<std::string> names;
    std::istringstream in(zevtest::read_file(root_ + "/trace.txt"));
    for (std::string l; std::getline(in, l);) names.insert(l.substr(0, l.find(' ')));
    return names;
  }

  std::string xdotool(const std::string& args) const { return zevtest::xdotool(display_, args, 30); }
  // The visible top-level windows of the suite.
  std::vector<std::string> windows() const {
    std::vector<std::string> ids;
    std::istringstream in(
        zevtest::capture("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '^ZEVANORT' 2>/dev/null"));
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) ids.push_back(l);
    return ids;
  }
  std::string title(const std::string& w) const {
    std::string t = xdotool("getwindowname " + w);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  }
  // Waits until the window has that title.
  bool titled(const std::string& w, const std::string& want, std::chrono::milliseconds limit = 60s) const {
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      if (title(w) == want) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // The run's window, once it shows; it gets the keyboard.
  std::string window() const {
    std::string w = zevtest::find_window(display_, "ZEVANORT", 60);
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
      std::this_thread::sleep_for(30ms);
    }
    return false;
  }
  // Waits until a pixel no longer shows that colour (a box went).
  bool gone(const std::string& window, const Probe& p, std::chrono::milliseconds limit = 60s) const {
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      std::vector<unsigned long> rgb;
      if (zevtest::window_pixels(display_, std::stoul(window), {{p.x, p.y}}, &rgb) && rgb[0] != p.rgb) return true;
      std::this_thread::sleep_for(30ms);
    }
    return false;
  }
  void click(const std::string& window, int x, int y, int button = 1) const {
    xdotool("mousemove --window " + window + " --sync " + std::to_string(x) + " " + std::to_string(y));
    xdotool("click " + std::to_string(button));
  }
  void keys(const std::string& names) const { xdotool("key --delay 100 " + names); }
  // A key again and again until the probes show: a key typed before a
  // screen's first pass has drawn its buttons is lost.
  bool key_until(const std::string& window, const std::string& key, const std::vector<Probe>& probes) const {
    for (int i = 0; i < 20; ++i) {
      keys(key);
      if (shows(window, probes, 3s)) return true;
    }
    return false;
  }
  // A key again and again until the launcher has ended with exit code 0.
  bool key_until_ended(pid_t pid, const std::string& key) {
    for (int i = 0; i < 20; ++i) {
      keys(key);
      for (int j = 0; j < 30; ++j) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
          launchers_.erase(std::find(launchers_.begin(), launchers_.end(), pid));
          return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(100ms);
      }
    }
    return false;
  }
  bool close(const std::string& window) const { return zevtest::send_close(display_, std::stoul(window)); }

  // The title screen's question, with the focus on "Neu".
  bool at_title_screen(const std::string& w) const { return shows(w, {{206, 270, kRed}}); }
  // The tracing screen, with a line traced from (100, 100) to (200, 100).
  bool traced_a_line(const std::string& w) const {
    if (!shows(w, {{0, 456, kBlack}, {1, 456, kWhite}})) return false;
    click(w, 100, 100);
    click(w, 200, 100);
    keys("Escape");
    return shows(w, {{150, 100, kWhite}});
  }
};

// A run from the title screen through the open dialog, tracing and the
// converters to a saved HPGL file: one window all along, titled by the step,
// the progress drawn while the converters work on a large drawing (a page
// memory of two raster lines makes the raster converters paint it in a
// hundred bands). That still takes well under a second, less than a busy
// machine may need to look at the window once, so the last converter starts
// 3 s late: a stand-in in its place waits, then runs the real one.
TEST_F(ChainWindow, OneWindowFromTheTitleScreenToSavedFiles) {
  std::string drawing;
  for (int i = 0; i < 20000; ++i) {
    const double y = 10 + (i % 140);
    drawing += "L\r\n10.00\r\n" + std::to_string(y) + "\r\n230.00\r\n" + std::to_string(y) + "\r\n";
  }
  zevtest::write_file(user_ + "/HAUS.ZEV", drawing);
  fs::rename(prog_ + "/pivel", prog_ + "/pivel.bin");
  zevtest::write_file(prog_ + "/pivel", "#!/bin/sh\nsleep 3\nexec '" + prog_ + "/pivel.bin' \"$@\"\n");
  fs::permissions(prog_ + "/pivel", fs::perms::owner_all);
  auto t0 = Clock::now();
  pid_t run = launch({{"ZEVANORT_PAGE_MEMORY", "100"}});

  const std::string w = window();
  ASSERT_FALSE(w.empty()) << "no window titled ZEVANORT";
  ASSERT_TRUE(at_title_screen(w)) << "the question did not show";
  EXPECT_EQ(title(w), "ZEVANORT");
  std::set<std::string> seen = {title(w)};
  EXPECT_EQ(windows(), std::vector<std::string>{w});

  // "Öffnen": the open dialog over the drawings of the user's folder; the
  // name typed.
  click(w, 400, 271);
  ASSERT_TRUE(titled(w,
                     "ZEVANORT - \xC3\x96"
                     "ffnen"))
      << title(w);
  ASSERT_TRUE(shows(w, {{112, 215, kDarkGrey}})) << "the open dialog did not show";
  keys("Delete Delete Delete Delete Delete");
  xdotool("type --delay 100 haus");
  keys("Return");

  // Tracing, in the same window: the drawing is there; "s" and the name
  // field's preset HAUS save it.
  ASSERT_TRUE(titled(w, "ZEVANORT - Zeichnen")) << title(w);
  EXPECT_EQ(windows(), std::vector<std::string>{w});
  ASSERT_TRUE(shows(w, {{0, 456, kBlack}, {1, 456, kWhite}})) << "the tracing screen did not show";
  ASSERT_TRUE(key_until(w, "s", {{184, 258, kDarkGrey}})) << "no name field";
  keys("Return");

  // The converters: the title says so, and the window shows the progress.
  ASSERT_TRUE(titled(w, "ZEVANORT - Umwandeln", 30s)) << title(w);
  EXPECT_EQ(windows(), std::vector<std::string>{w});
  // The grey box with its bar; one field of the bar is the converter that
  // runs (dark grey) or one done (blue).
  ASSERT_TRUE(shows(w, {{170, 190, kGrey}, {183, 260, kDarkGrey}, {300, 256, kWhite}}, 10s))
      << "no progress box while converting";
  std::vector<std::pair<int, int>> fields;
  for (int i = 0; i < 5; ++i) fields.push_back({212 + 54 * i, 267});
  std::vector<unsigned long> rgb;
  ASSERT_TRUE(zevtest::window_pixels(display_, std::stoul(w), fields, &rgb));
  int done = 0, running = 0;
  for (unsigned long c : rgb) done += c == kBlue, running += c == kDarkGrey;
  EXPECT_EQ(running + done >= 1 && running <= 1, true) << "the bar shows no converter at work";
  zevtest::Geometry g = zevtest::window_geometry(display_, w);
  EXPECT_TRUE(zevtest::grab(display_, g, root_ + "/progress.png")) << "no screenshot of the progress";
  std::printf("progress: %d done, %d running at the screenshot\n", done, running);

  // The format choice: HPGL ticked, "o" for OK; the save dialog takes the
  // preset E:\PLAENE\HAUS.HGL; "b" for Beenden, and again in the warning
  // box (the own format was not saved).
  ASSERT_TRUE(titled(w, "ZEVANORT - Speichern", 120s)) << title(w);
  EXPECT_EQ(windows(), std::vector<std::string>{w});
  ASSERT_TRUE(shows(w, {{145, 382, kRed}})) << "the format choice did not show";
  click(w, 154, 207);
  ASSERT_TRUE(shows(w, {{150, 207, kBlack}})) << "HPGL not ticked";
  keys("o");
  ASSERT_TRUE(shows(w, {{112, 215, kDarkGrey}})) << "the save dialog did not show";
  keys("Return");
  ASSERT_TRUE(gone(w, {112, 215, kDarkGrey})) << "the save dialog did not close";
  ASSERT_TRUE(key_until(w, "b", {{188, 287, kRed}})) << "the warning box did not show";
  EXPECT_EQ(windows(), std::vector<std::string>{w});
  keys("b");

  ASSERT_EQ(ended(run), 0) << "the launcher did not end";
  std::printf("the chain in one window took %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
  EXPECT_TRUE(windows().empty());
  EXPECT_EQ(zevtest::read_file(prog_ + "/zev.tmp"), drawing);
  const std::string hpgl = zevtest::read_file(user_ + "/HAUS.HGL");
  EXPECT_EQ(hpgl.rfind("IN;\r\nSP1;\r\nPU", 0), 0u) << hpgl.substr(0, 40);
  std::string said = out(0);
  said.erase(std::remove(said.begin(), said.end(), '\a'), said.end());  // the bells the dialog rang
  EXPECT_EQ(said, "Einen Moment bitte ...\n");

  // Each program's first picture came in the one window, after the last
  // picture of the one before.
  const std::string e = err(0);
  for (const char* p : {"oeffnen", "tablet", "zevanort", "speicher"})
    EXPECT_NE(e.find(std::string("ZEVANORT_FIRST_FRAME ") + p + " "), std::string::npos) << p << "\n" << e;
  EXPECT_NE(e.find("ZEVANORT_LAST_FRAME tablet "), std::string::npos) << e;
}

// Closing the window is each screen's own way out: in the tracing program
// with a line traced it asks first and the run goes on; "Ja" ends the run
// without saving (no converter, no save program).
TEST_F(ChainWindow, ClosingTheWindowWhileTracingAsksFirst) {
  pid_t run = launch();
  const std::string w = window();
  ASSERT_FALSE(w.empty());
  ASSERT_TRUE(at_title_screen(w));
  keys("n");
  ASSERT_TRUE(titled(w, "ZEVANORT - Zeichnen")) << title(w);
  ASSERT_TRUE(traced_a_line(w)) << "no line traced";

  ASSERT_TRUE(close(w));
  // The question, its focus on "Nein" (the red frame of the right button).
  ASSERT_TRUE(shows(w, {{380, 270, kRed}}, 10s)) << "no question after the close";
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(zevtest::running(run)) << "the close ended the run";
  // A second close while the question is shown is ignored; Enter keeps the
  // drawing.
  ASSERT_TRUE(close(w));
  std::this_thread::sleep_for(500ms);
  keys("Return");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(zevtest::running(run)) << "Enter or a second close ended the run";
  EXPECT_EQ(title(w), "ZEVANORT - Zeichnen");

  ASSERT_TRUE(close(w));
  ASSERT_TRUE(shows(w, {{380, 270, kRed}}, 10s)) << "no question after the close";
  keys("j");
  ASSERT_EQ(ended(run), 0);
  EXPECT_EQ(zevtest::read_file(prog_ + "/zev.tmp"), "L\r\n37.50\r\n33.50\r\n75.00\r\n33.50\r\n");
  EXPECT_EQ(out(0), "");
  for (const char* p : {"brelvo", "speicher"}) EXPECT_EQ(started().count(p), 0u) << p;
  EXPECT_TRUE(fs::is_empty(user_));
}

// In the save program the close is "Beenden", with its reminder that the
// own format was not saved; "Zurück" goes back to the format choice.
TEST_F(ChainWindow, ClosingTheWindowInTheSaveProgramReminds) {
  pid_t run = launch();
  const std::string w = window();
  ASSERT_FALSE(w.empty());
  ASSERT_TRUE(at_title_screen(w));
  keys("n");
  ASSERT_TRUE(titled(w, "ZEVANORT - Zeichnen"));
  ASSERT_TRUE(traced_a_line(w));
  ASSERT_TRUE(key_until(w, "s", {{184, 258, kDarkGrey}})) << "no name field";
  xdotool("type --delay 100 HAUS");
  keys("Return");
  ASSERT_TRUE(titled(w, "ZEVANORT - Speichern", 120s)) << title(w);
  ASSERT_TRUE(shows(w, {{145, 382, kRed}})) << "the format choice did not show";

  ASSERT_TRUE(close(w));
  ASSERT_TRUE(shows(w, {{188, 287, kRed}}, 10s)) << "no reminder after the close";
  keys("z");  // "Zurück"
  ASSERT_TRUE(gone(w, {188, 287, kRed})) << "the reminder did not go";
  EXPECT_TRUE(zevtest::running(run));
  ASSERT_TRUE(close(w));
  ASSERT_TRUE(shows(w, {{188, 287, kRed}}, 10s)) << "no reminder after the second close";
  keys("b");
  ASSERT_EQ(ended(run), 0);
  EXPECT_TRUE(fs::is_empty(user_));
}

// On the title screen the close ends the run: no tracing program starts.
TEST_F(ChainWindow, ClosingTheWindowOnTheTitleScreenEndsTheRun) {
  pid_t run = launch();
  const std::string w = window();
  ASSERT_FALSE(w.empty());
  ASSERT_TRUE(at_title_screen(w));
  ASSERT_TRUE(close(w));
  ASSERT_EQ(ended(run, 20s), 0) << "the run went on";
  EXPECT_EQ(started().count("tablet"), 0u);
  EXPECT_EQ(zevtest::read_file(prog_ + "/start.inf"), "0\r\n");
  EXPECT_FALSE(zevtest::file_exists(prog_ + "/oef.inf"));
}

// A second launcher on the program directory of a run that goes on shows
// its box and ends, the first run's files untouched byte for byte; the
// first run then saves as usual. A run killed with SIGKILL blocks nothing.
TEST_F(ChainWindow, OneRunAtATimeAndAKilledRunBlocksNothing) {
  pid_t first = launch();
  const std::string w = window();
  ASSERT_FALSE(w.empty());
  ASSERT_TRUE(at_title_screen(w));
  const auto before = snapshot(root_ + "/c");

  pid_t second = launch();
  std::string box;
  for (int i = 0; i < 600 && box.empty(); ++i) {
    for (const std::string& id : windows())
      if (id != w) box = id;
    if (box.empty()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(box.empty()) << "the second launcher showed no window";
  ASSERT_TRUE(shows(box, {{290, 302, kRed}}, 20s)) << "no box in the second window";
  std::printf("second launcher said: %s", out(1).c_str());
  EXPECT_NE(out(1).find("ZEVANORT l\xC3\xA4uft bereits"), std::string::npos) << out(1);
  xdotool("windowfocus --sync " + box);
  keys("Return");
  ASSERT_EQ(ended(second, 20s), 0);
  EXPECT_TRUE(snapshot(root_ + "/c") == before) << "the second launcher touched the first run's files";

  // The first run goes on: a line traced and saved in the own format.
  xdotool("windowfocus --sync " + w);
  keys("n");
  ASSERT_TRUE(titled(w, "ZEVANORT - Zeichnen"));
  ASSERT_TRUE(traced_a_line(w));
  ASSERT_TRUE(key_until(w, "s", {{184, 258, kDarkGrey}}));
  xdotool("type --delay 100 HAUS");
  keys("Return");
  ASSERT_TRUE(titled(w, "ZEVANORT - Speichern", 120s)) << title(w);
  ASSERT_TRUE(shows(w, {{145, 382, kRed}}));
  keys("o");  // the own format is ticked
  ASSERT_TRUE(shows(w, {{112, 215, kDarkGrey}})) << "the save dialog did not show";
  keys("Return");
  ASSERT_TRUE(gone(w, {112, 215, kDarkGrey})) << "the save dialog did not close";
  ASSERT_TRUE(key_until_ended(first, "b")) << "Beenden did not end the run";
  EXPECT_EQ(zevtest::read_file(user_ + "/HAUS.ZEV"), "L\r\n37.50\r\n33.50\r\n75.00\r\n33.50\r\n");

  // Killed in the tracing program: the tracing program goes with the
  // window, and the next run starts as usual.
  pid_t killed = launch();
  std::string w2 = window();
  ASSERT_FALSE(w2.empty());
  ASSERT_TRUE(at_title_screen(w2));
  keys("n");
  ASSERT_TRUE(titled(w2, "ZEVANORT - Zeichnen"));
  ::kill(killed, SIGKILL);
  EXPECT_EQ(ended(killed, 10s), 128);
  bool tablet_ended = false;
  for (int i = 0; i < 200 && !tablet_ended; ++i) {
    std::istringstream in(zevtest::read_file(root_ + "/trace.txt"));
    for (std::string l; std::getline(in, l);)
      if (l.rfind("tablet ", 0) == 0 && l.find(" end ") != std::string::npos) tablet_ended = true;
    if (!tablet_ended) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(tablet_ended) << "the tracing program outlived the launcher's window";
  for (int i = 0; i < 200 && !windows().empty(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(windows().empty());
  pid_t next = launch();
  std::string w3 = window();
  ASSERT_FALSE(w3.empty());
  ASSERT_TRUE(at_title_screen(w3)) << "the run after the killed one did not start";
  EXPECT_EQ(out(3), "");
  xdotool("windowfocus --sync " + w3);
  ASSERT_TRUE(close(w3));
  ASSERT_EQ(ended(next, 20s), 0);
}

}  // namespace

namespace {

// On a large display the window opens at twice the screen's size.
class LargeDisplay : public ChainWindow {
 protected:
  void SetUp() override { start_display("1920x1080x24"); }
  // Where a pixel of the screen lies in the window when the picture is
  // scaled by f with its top left corner at (x0, y0).
  static Probe at(int x0, int y0, int f, int x, int y, unsigned long rgb) { return {x0 + x * f, y0 + y * f, rgb}; }
};

// The window can be resized and maximised: the picture keeps its
// proportions, scaled by the largest whole factor that fits and centred in
// black, and a click lands on the button under the pointer at any size.
TEST_F(LargeDisplay, ResizedAndMaximisedThePictureScalesAndClicksHit) {
  pid_t run = launch();
  const std::string w = window();
  ASSERT_FALSE(w.empty());
  zevtest::Geometry g = zevtest::window_geometry(display_, w);
  EXPECT_EQ(g.w, 1280);
  EXPECT_EQ(g.h, 960);
  ASSERT_TRUE(shows(w, {at(0, 0, 2, 206, 270, kRed)})) << "the title screen did not show at twice its size";
  // Not of a fixed size: a window manager may maximise it.
  const std::string hints = zevtest::capture("DISPLAY=" + display_ + " xprop -id " + w + " WM_NORMAL_HINTS");
  EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;

  // 1000 x 700: the picture at its own size in the middle, black around.
  xdotool("windowsize --sync " + w + " 1000 700");
  ASSERT_TRUE(shows(
      w, {at(180, 110, 1, 206, 270, kRed), {10, 10, kBlack}, {990, 690, kBlack}, at(180, 110, 1, 10, 400, kBlue)}))
      << "the picture is not centred at its own size";
  click(w, 180 + 239, 110 + 271);  // "Neu"
  ASSERT_TRUE(titled(w, "ZEVANORT - Zeichnen")) << "the click missed Neu: " << title(w);

  // Maximised (as a window manager does it: the whole screen): twice the
  // size, centred; "Ende" clicked ends the run, nothing having been drawn.
  xdotool("windowmove --sync " + w + " 0 0");
  xdotool("windowsize --sync " + w + " 1920 1080");
  ASSERT_TRUE(shows(
      w, {at(320, 60, 2, 0, 456, kBlack), at(320, 60, 2, 1, 456, kWhite), {100, 100, kBlack}, {1900, 540, kBlack}}))
      << "the tracing screen is not centred at twice its size";
  click(w, 320 + 2 * 607, 60 + 2 * 456);  // "Ende"
  ASSERT_EQ(ended(run, 20s), 0) << "the click missed Ende";
  EXPECT_EQ(started().count("speicher"), 0u);
}

}  // namespace
