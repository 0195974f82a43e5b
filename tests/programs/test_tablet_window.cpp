// tablet in a real SDL window on a virtual X display, driven with xdotool:
// two clicks make a line with the rubber band following the pointer, the
// save button writes it; closing the window leaves without saving.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/progtest.h"
#include "ui/uitest.h"

// xclose.cpp: what a window manager sends when the user closes a window.
bool send_close(const std::string& display, unsigned long window);

namespace {

using namespace std::chrono_literals;

bool have(const char* tool) {
  return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t start(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::pair<std::string, std::string>>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (auto& [k, v] : env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  return pid;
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

long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

int wait_for(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

class TabletWindow : public ::testing::Test {
 protected:
  pid_t xvfb_ = -1;
  std::string display_;

  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  "", {});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  std::string x() const { return "DISPLAY=" + display_ + " timeout 10 xdotool "; }

  // tablet in a fresh program directory; answers its process and window.
  pid_t run_tablet(const zevtest::TempDir& dir, std::string* window) {
    dir.copy_from_progdir("tablet");
    dir.copy_from_progdir("ZEVANORT.box");
    dir.write("table.inf", "640\r\n448\r\n240\r\n160\r\n1\r\n");
    dir.write("start.inf", "1\r\n");
    dir.write("oef.inf", "\r\n");
    pid_t pid = start({dir.file("tablet")}, dir.path(),
                      {{"DISPLAY", display_}, {"ZEVANORT_MOUSE", ""}, {"ZEVANORT_VIDEO", ""}, {"ZEVANORT_SCRIPT", ""},
                       {"ZEVANORT_GRAPHICS", ""}, {"ZEVANORT_DRIVES", "C=/"}});
    *window = capture("DISPLAY=" + display_ + " timeout 20 xdotool search --sync --onlyvisible --name '^tablet$' | head -1");
    return pid;
  }

  // A click at a pixel of the 640 x 480 screen (the window shows it at
  // factor 1 on this display).
  void click(const std::string& window, int px, int py, int button = 1) {
    capture(x() + "mousemove --window " + window + " " + std::to_string(px) + " " + std::to_string(py) + " 2>&1");
    std::this_thread::sleep_for(150ms);
    capture(x() + "click " + std::to_string(button) + " 2>&1");
    std::this_thread::sleep_for(150ms);
  }

  // The window's pixels, grabbed from the display.
  bool grab(const std::string& window, const std::string& png) {
    std::string geo = capture(x() + "getwindowgeometry --shell " + window);
    int wx = -1, wy = -1;
    std::istringstream lines(geo);
    for (std::string l; std::getline(lines, l);) {
      if (l.rfind("X=", 0) == 0) wx = std::atoi(l.c_str() + 2);
      if (l.rfind("Y=", 0) == 0) wy = std::atoi(l.c_str() + 2);
    }
    capture("/usr/bin/python3 -c \"from PIL import ImageGrab; ImageGrab.grab(xdisplay='" + display_ + "').crop((" +
            std::to_string(wx) + "," + std::to_string(wy) + "," + std::to_string(wx + 640) + "," +
            std::to_string(wy + 480) + ")).save('" + png + "')\" 2>&1");
    return zevtest::file_exists(png);
  }
};

TEST_F(TabletWindow, TwoClicksMakeALineAndTheSaveButtonWritesIt) {
  zevtest::TempDir dir;
  std::string window;
  pid_t tablet = run_tablet(dir, &window);
  ASSERT_FALSE(window.empty()) << "no window titled tablet";

  // Waiting costs next to nothing.
  std::this_thread::sleep_for(1s);
  long t0 = cpu_ticks(tablet);
  auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  double percent = 100.0 * (cpu_ticks(tablet) - t0) / sysconf(_SC_CLK_TCK) / seconds;
  std::printf("idle CPU of the tracing window: %.2f %% of one core\n", percent);
  RecordProperty("idle_cpu_percent", std::to_string(percent));
  EXPECT_LT(percent, 5.0) << "the waiting window spins";

  click(window, 100, 100);
  // The rubber band follows the pointer: its middle lies on the line from
  // the first point, inverted over the blue area (yellow).
  capture(x() + "mousemove --window " + window + " 300 200 2>&1");
  std::this_thread::sleep_for(300ms);
  if (grab(window, dir.file("band.png"))) {
    uitest::Image img;
    ASSERT_TRUE(uitest::read_png(dir.file("band.png"), &img));
    const uint8_t* p = &img.rgb[(150 * img.w + 200) * 3];
    EXPECT_EQ((p[0] << 16) | (p[1] << 8) | p[2], 0xFFFF55) << "no rubber band at (200, 150)";
  }
  click(window, 200, 100);
  click(window, 300, 300, 3);  // the right button ends the chain
  click(window, 531, 456);     // "Speichern"
  std::this_thread::sleep_for(500ms);
  capture(x() + "key --delay 100 Return 2>&1");
  int code = wait_for(tablet, 10s);
  if (code == -1) kill(tablet, SIGKILL), waitpid(tablet, nullptr, 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.read("zev.tmp"), "L\r\n37.50\r\n35.71\r\n75.00\r\n35.71\r\n");
  EXPECT_EQ(dir.read("speich.inf"), "\r\n");
}

TEST_F(TabletWindow, ClosingTheWindowLeavesWithoutSaving) {
  zevtest::TempDir dir;
  std::string window;
  pid_t tablet = run_tablet(dir, &window);
  ASSERT_FALSE(window.empty()) << "no window titled tablet";
  std::this_thread::sleep_for(500ms);
  click(window, 100, 100);
  click(window, 200, 100);
  ASSERT_TRUE(send_close(display_, std::stoul(window)));
  int code = wait_for(tablet, 10s);
  if (code == -1) kill(tablet, SIGKILL), waitpid(tablet, nullptr, 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.read("speich.inf"), "?\r\n");
  EXPECT_EQ(dir.read("zev.tmp"), "L\r\n37.50\r\n35.71\r\n75.00\r\n35.71\r\n");
}

}  // namespace
