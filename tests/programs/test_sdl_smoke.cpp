// nuvrak in a real SDL window on a virtual X display: without a mouse it
// waits in box 14, idle, until a key sent with xdotool ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Processor time of all threads of a process so far, in nanoseconds.
double cpu_ns(pid_t pid) {
  double total = 0;
  for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(t.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

// True while a child runs (it has not ended yet).
bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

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
  ASSERT_TRUE(zevtest::file_exists(zevtest::progdir() + "/nuvrak")) << "nuvrak is missing from the build";
  dir.copy_from_progdir("nuvrak");
  dir.copy_from_progdir("ZEVANORT.box");
  dir.write("start.inf", "1\r\n");
  pid_t nuvrak = start({dir.file("nuvrak")}, dir.path(),
                       {{"DISPLAY", display}, {"ZEVANORT_MOUSE", "off"}, {"ZEVANORT_VIDEO", ""},
                        {"ZEVANORT_SCRIPT", ""}, {"ZEVANORT_GRAPHICS", ""},
                        {"ZEVANORT_DRIVES", "C=/;D=" + dir.path() + ":100000000:50000000"}});
  const std::string x = "DISPLAY=" + display + " ";
  std::string window = capture(x + "timeout 20 xdotool search --sync --onlyvisible --name '^nuvrak$' | head -1");
  auto stop = [&] {
    kill(nuvrak, SIGKILL), waitpid(nuvrak, nullptr, 0);
    kill(xvfb, SIGTERM), waitpid(xvfb, nullptr, 0);
  };
  if (window.empty()) stop();
  ASSERT_FALSE(window.empty()) << "no window titled nuvrak";

  // The box waits for a key: measure what the waiting costs.
  std::this_thread::sleep_for(1s);
  double t0 = cpu_ns(nuvrak);
  auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(4s);
  double t1 = cpu_ns(nuvrak);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  double percent = 100.0 * (t1 - t0) / 1e9 / seconds;
  std::printf("idle CPU of the waiting window: %.2f %% of one core\n", percent);
  RecordProperty("idle_cpu_percent", std::to_string(percent));
  EXPECT_LT(percent, 1.0) << "the waiting window spins";
  EXPECT_TRUE(running(nuvrak)) << "nuvrak ended without a key";

  // What the window shows: box 14, as the headless screen draws it.
  {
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
    EXPECT_TRUE(zevtest::file_exists(shot)) << "no picture of the window: " << err;
    EXPECT_EQ(uitest::compare_golden(shot, "programs", "nuvrak_box14.png"), "");
  }

  capture(x + "timeout 10 xdotool windowfocus --sync " + window + " 2>&1");
  capture(x + "timeout 10 xdotool key --delay 100 Return 2>&1");
  int code = wait_for(nuvrak, 10s);
  if (code == -1) kill(nuvrak, SIGKILL), waitpid(nuvrak, nullptr, 0);
  EXPECT_EQ(code, 0) << "nuvrak did not end on the key";
  EXPECT_EQ(dir.read("sp.inf"), "0\r\n");

  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
}

}  // namespace
