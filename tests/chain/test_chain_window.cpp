// The chain in real SDL windows on a virtual X display, driven with xdotool
// as a user would: from the title screen to a saved HPGL file. Each screen
// is waited for by a few of its pixels (the ones its first pass draws, so
// that no key comes before the screen can take it), with generous limits.
// Each window tells its first picture on standard error as
// ZEVANORT_FIRST_FRAME asks.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/progtest.h"

// xpixels.cpp
bool window_pixels(const std::string& display, unsigned long window, const std::vector<std::pair<int, int>>& points,
                   std::vector<unsigned long>* rgb);

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool have(const char* tool) {
  return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The standard palette's colours the probes look for.
constexpr unsigned long kBlack = 0x000000, kRed = 0xAA0000, kDarkGrey = 0x555555, kWhite = 0xFFFFFF;

struct Probe {
  int x, y;
  unsigned long rgb;
};

class ChainWindow : public ::testing::Test {
 protected:
  pid_t xvfb_ = -1, launcher_ = -1;
  std::string display_;

  void SetUp() override {
    ASSERT_TRUE(have("Xvfb") && have("xdotool")) << "Xvfb and xdotool are needed (scripts/deps.sh --test)";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  void TearDown() override {
    if (launcher_ > 0) {
      kill(-launcher_, SIGKILL);  // the launcher and whatever child it runs
      waitpid(launcher_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  std::string xdotool(const std::string& args) const {
    return capture("DISPLAY=" + display_ + " timeout 30 xdotool " + args + " 2>&1");
  }
  // The window of a program, once it shows; it gets the keyboard.
  std::string window(const std::string& program) const {
    std::string w = capture("DISPLAY=" + display_ + " timeout 60 xdotool search --sync --onlyvisible --name '^" +
                            program + "$' 2>/dev/null | head -1");
    if (!w.empty()) xdotool("windowfocus --sync " + w);
    return w;
  }
  // Waits until every probe shows its colour.
  bool shows(const std::string& window, const std::vector<Probe>& probes) const {
    std::vector<std::pair<int, int>> points;
    for (const Probe& p : probes) points.push_back({p.x, p.y});
    auto until = Clock::now() + 60s;
    while (Clock::now() < until) {
      std::vector<unsigned long> rgb;
      bool all = window_pixels(display_, std::stoul(window), points, &rgb);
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
  char buf[PATH_MAX];
  const std::string root = ::realpath(tmp.path().c_str(), buf);
  const std::string prog = root + "/c/ZEVANORT", user = root + "/e/PLAENE";
  fs::create_directories(prog);
  fs::create_directories(user);
  for (const char* f : {"zevanort", "nuvrak", "oeffnen", "tablet", "brelvo", "tamor", "kelin", "sordan", "pivel",
                        "speicher", "ZEVANORT.box", "datei.box", "VERKNUPF.RZB", "table.inf"}) {
    ASSERT_TRUE(zevtest::file_exists(zevtest::progdir() + "/" + f)) << f << " is missing from the build";
    fs::copy_file(zevtest::progdir() + "/" + f, prog + "/" + f);
  }

  auto t0 = Clock::now();
  launcher_ = fork();
  if (launcher_ == 0) {
    setpgid(0, 0);
    if (chdir(user.c_str()) != 0) _exit(127);
    for (const char* v : {"ZEVANORT_VIDEO", "ZEVANORT_SCRIPT", "ZEVANORT_GRAPHICS", "ZEVANORT_MOUSE"}) unsetenv(v);
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("ZEVANORT_DRIVES", ("C=" + root + "/c;E=" + root + "/e").c_str(), 1);
    setenv("ZEVANORT_PATH", "C:\\ZEVANORT", 1);
    setenv("ZEVANORT_FIRST_FRAME", "1", 1);
    int null = ::open("/dev/null", O_RDWR);
    int err = ::open((root + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    execl((prog + "/zevanort").c_str(), "zevanort", static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(launcher_, launcher_);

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
  ASSERT_TRUE(shows(w, {{184, 242, kDarkGrey}})) << "no name field";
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
  ASSERT_TRUE(shows(w, {{112, 215, kRed}})) << "the save dialog did not show";
  keys("Return");
  ASSERT_TRUE(shows(w, {{146, 175, kBlack}})) << "the format choice did not come back";
  keys("b");
  ASSERT_TRUE(shows(w, {{188, 287, kRed}})) << "the warning box did not show";
  keys("b");

  int status = 0;
  auto until = Clock::now() + 60s;
  while (Clock::now() < until && waitpid(launcher_, &status, WNOHANG) == 0) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the launcher did not end";
  launcher_ = -1;
  std::printf("the chain in windows took %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());

  // The saved file is what the HPGL converter makes of the traced line.
  EXPECT_EQ(zevtest::read_file(prog + "/zev.tmp"), "L\r\n37.50\r\n35.71\r\n75.00\r\n35.71\r\n");
  EXPECT_EQ(zevtest::read_file(user + "/HAUS.HGL"),
            "IN;\r\nSP1;\r\nPU1500,4972;\r\nPD3000,4972;\r\nSP0;\r\n");
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(user)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"HAUS.HGL"});

  // Each window told its first picture, as ZEVANORT_FIRST_FRAME asks.
  const std::string err = zevtest::read_file(root + "/err.txt");
  for (const char* p : {"oeffnen", "tablet", "speicher"})
    EXPECT_NE(err.find(std::string("ZEVANORT_FIRST_FRAME ") + p + " "), std::string::npos) << p << "\n" << err;
}

}  // namespace
