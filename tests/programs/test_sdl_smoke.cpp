// nuvrak in a real SDL window on a virtual X display: without a mouse it
// waits in box 14, idle, until a key sent with xdotool ends it.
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

namespace {

using namespace std::chrono_literals;

bool have(const char* tool) {
  return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with extra environment; answers its process id.
pid_t start(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::pair<std::string, std::string>>& env, int out_fd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (auto& [k, v] : env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    if (out_fd >= 0) dup2(out_fd, 1);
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

// User plus system time of a process, in clock ticks.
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

// Waits up to a limit for a child to end; answers its exit code, or -1.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

TEST(SdlWindow, NuvrakWithoutMouseWaitsIdleInBox14) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
  // A free display: Xvfb names the one it took on a pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t xvfb = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                      "tcp"},
                     "", {});
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

  zevtest::TempDir dir;
  dir.copy_from_progdir("nuvrak");
  dir.copy_from_progdir("ZEVANORT.box");
  dir.write("start.inf", "1\r\n");
  pid_t nuvrak = start({dir.file("nuvrak")}, dir.path(),
                       {{"DISPLAY", display}, {"ZEVANORT_MOUSE", "off"}, {"ZEVANORT_VIDEO", ""},
                        {"ZEVANORT_SCRIPT", ""}, {"ZEVANORT_GRAPHICS", ""},
                        {"ZEVANORT_DRIVES", "C=/;D=" + dir.path() + ":100000000:50000000"}});
  const std::string x = "DISPLAY=" + display + " ";
  std::string window = capture(x + "timeout 20 xdotool search --sync --onlyvisible --name '^nuvrak$' | head -1");
  EXPECT_FALSE(window.empty()) << "no window titled nuvrak";

  // The box waits for a key: measure what the waiting costs.
  std::this_thread::sleep_for(1s);
  long t0 = cpu_ticks(nuvrak);
  auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(4s);
  long t1 = cpu_ticks(nuvrak);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  double percent = 100.0 * (t1 - t0) / sysconf(_SC_CLK_TCK) / seconds;
  std::printf("idle CPU of the waiting window: %.1f %% of one core\n", percent);
  RecordProperty("idle_cpu_percent", std::to_string(percent));
  EXPECT_LT(percent, 50.0) << "the waiting window spins";
  EXPECT_EQ(wait_for(nuvrak, 0ms), -1) << "nuvrak ended without a key";

  // What the window shows: box 14, as the headless screen draws it.
  if (!window.empty()) {
    std::string geo = capture(x + "timeout 10 xdotool getwindowgeometry --shell " + window);
    int wx = -1, wy = -1, ww = 0, wh = 0;
    std::istringstream lines(geo);
    for (std::string l; std::getline(lines, l);) {
      if (l.rfind("X=", 0) == 0) wx = std::atoi(l.c_str() + 2);
      if (l.rfind("Y=", 0) == 0) wy = std::atoi(l.c_str() + 2);
      if (l.rfind("WIDTH=", 0) == 0) ww = std::atoi(l.c_str() + 6);
      if (l.rfind("HEIGHT=", 0) == 0) wh = std::atoi(l.c_str() + 7);
    }
    EXPECT_EQ(ww, 640);  // the whole factor that fits 1024 x 768
    EXPECT_EQ(wh, 480);
    std::string shot = dir.file("window.png");
    std::string grab = "/usr/bin/python3 -c \"from PIL import ImageGrab; ImageGrab.grab(xdisplay='" + display +
                       "').crop((" + std::to_string(wx) + "," + std::to_string(wy) + "," +
                       std::to_string(wx + ww) + "," + std::to_string(wy + wh) + ")).save('" + shot +
                       "')\" 2>&1";
    std::string err = capture(grab);
    if (zevtest::file_exists(shot)) {
      EXPECT_EQ(uitest::compare_golden(shot, "programs", "nuvrak_box14.png"), "");
    } else {
      std::printf("no picture of the window: %s\n", err.c_str());
    }
  }

  if (!window.empty()) {
    capture(x + "timeout 10 xdotool windowfocus --sync " + window + " 2>&1");
    capture(x + "timeout 10 xdotool key --delay 100 Return 2>&1");
  }
  int code = wait_for(nuvrak, 10s);
  if (code == -1) kill(nuvrak, SIGKILL), waitpid(nuvrak, nullptr, 0);
  EXPECT_EQ(code, 0) << "nuvrak did not end on the key";
  EXPECT_EQ(dir.read("sp.inf"), "0\r\n");

  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
}

}  // namespace
