/*
 * Runs and watches programs in real windows from outside, through shell tools, /proc and a child X
 * server. A test starts an Xvfb, hands its display() name to find_window, and passes the window id
 * found there to window_geometry, whose result is the area grab cuts out. The calls to xdotool and
 * to Python go through capture, so a failed tool shows as empty or unusable text, not as an
 * exception. Names and titles enter the shell line as they are and must hold no quotes. The Xvfb
 * object must outlive the programs shown on it.
 */
#include "support/xdisplay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace zevtest {

bool have(const char* tool) { return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// The command's exit status is dropped, and a pipe that cannot be opened gives "" just as silence
// does. Line ends go from the end only: "a\nb\r\n\n" becomes "a\nb".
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

namespace {

double schedstat_ns(pid_t pid) {
  double total = 0;
  for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    // The first number of the file is the thread's time on a processor in nanoseconds. A thread
    // that ended after the folder was listed cannot be read and adds nothing.
    std::ifstream in(t.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

long stat_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name in parentheses may itself hold blanks and parentheses, so counting starts
  // after the last ")". Skipping ") " lands on the state letter, which is field 3; utime and stime
  // are then fields 14 and 15.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

// Seconds of processor time so far.
double cpu_seconds(pid_t pid, CpuTime measure) {
  if (measure == CpuTime::schedstat) return schedstat_ns(pid) / 1e9;
  return static_cast<double>(stat_ticks(pid)) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double idle_cpu_percent(pid_t pid, std::chrono::milliseconds span, CpuTime measure, const std::string& label) {
  double t0 = cpu_seconds(pid, measure);
  auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  double t1 = cpu_seconds(pid, measure);
  // sleep_for may last longer than span, so the share is taken of the time that really passed:
  // 0.01 s of processor time in 2 s gives 0.5. Several busy threads can bring it above 100.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  double percent = 100.0 * (t1 - t0) / seconds;
  std::printf("%s: %.2f %% of one core\n", label.c_str(), percent);
  ::testing::Test::RecordProperty("idle_cpu_percent", std::to_string(percent));
  return percent;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool Xvfb::start(const std::string& screen, int limit_ms) {
  // Only Xvfb gets the pipe's writing end; nobody keeps the reading end.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fcntl(fds[1], F_SETFD, 0);
  pid_ = zevtest::start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"});
  // Without closing this copy, the read below would see no end of file when Xvfb dies, and a start
  // without a limit would wait forever.
  close(fds[1]);
  std::string number;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    int left = -1;
    if (limit_ms >= 0) {
      left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // anew and decides.
    if (poll(&p, 1, left) <= 0) continue;
    char c;
    // Xvfb writes its number and a line end: "99\n" becomes ":99". End of file before any figure
    // leaves display_ empty, and start answers false.
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
  return !display_.empty();
}

std::string xdotool(const std::string& display, const std::string& args, int limit_s) {
  return capture("DISPLAY=" + display + " timeout " + std::to_string(limit_s) + " xdotool " + args + " 2>&1");
}

std::string find_window(const std::string& display, const std::string& title, int limit_s, bool visible) {
  return capture("DISPLAY=" + display + " timeout " + std::to_string(limit_s) + " xdotool search --sync " +
                 (visible ? "--onlyvisible " : "") + "--name '^" + title + "$' 2>/dev/null | head -1");
}

Geometry window_geometry(const std::string& display, const std::string& window) {
  Geometry g;
  std::istringstream lines(xdotool(display, "getwindowgeometry --shell " + window));
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("X=", 0) == 0) g.x = std::atoi(l.c_str() + 2);
    if (l.rfind("Y=", 0) == 0) g.y = std::atoi(l.c_str() + 2);
    if (l.rfind("WIDTH=", 0) == 0) g.w = std::atoi(l.c_str() + 6);
    if (l.rfind("HEIGHT=", 0) == 0) g.h = std::atoi(l.c_str() + 7);
  }
  return g;
}

bool grab(const std::string& display, const Geometry& area, const std::string& png, int factor, std::string* errors) {
  // An older picture must go first, because the file's existence is the only sign of success.
  std::remove(png.c_str());
  const std::string f = std::to_string(factor);
  std::string said = capture("/usr/bin/python3 -c \"from PIL import Image, ImageGrab; im = ImageGrab.grab(xdisplay='" +
                             display + "').crop((" + std::to_string(area.x) + "," + std::to_string(area.y) + "," +
                             std::to_string(area.x + area.w) + "," + std::to_string(area.y + area.h) +
                             ")); im.resize((im.size[0] // " + f + ", im.size[1] // " + f + "), Image.NEAREST).save('" +
                             png + "')\" 2>&1");
  if (errors) *errors = said;
  return file_exists(png);
}

}  // namespace zevtest
