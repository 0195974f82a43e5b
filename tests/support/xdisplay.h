// Test support for programs in real windows: a virtual X display of their
// own (Xvfb), xdotool with time limits, where a window is, pictures and
// pixels of it, the close request a window manager sends, and the processor
// time a waiting program spends. Children in the background: progtest.h.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/progtest.h"

namespace zevtest {

// True when a command of that name is on the PATH.
bool have(const char* tool);

// The standard output of a shell command, without its closing line ends.
std::string capture(const std::string& command);

// Processor time a process has used so far: the nanoseconds the scheduler
// counted for all its threads (/proc/PID/task/*/schedstat), or the clock
// ticks of user and system time (/proc/PID/stat).
enum class CpuTime { schedstat, ticks };
// The share of one core, in percent, a process used while the caller slept
// for `span`; printed after `label` and recorded as the test's
// idle_cpu_percent.
double idle_cpu_percent(pid_t pid, std::chrono::milliseconds span, CpuTime measure, const std::string& label);

// A virtual X display of its own: Xvfb takes a free display number and
// names it on a pipe. It ends with the object.
class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // screen is WIDTHxHEIGHTxDEPTH; limit_ms how long to wait for the display's
  // name (-1: until Xvfb names it or ends). False when Xvfb did not start.
  bool start(const std::string& screen = "1024x768x24", int limit_ms = -1);
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// xdotool on a display, given up after limit_s seconds; answers what it
// wrote on its standard output and error output.
std::string xdotool(const std::string& display, const std::string& args, int limit_s = 10);
// The first window whose title is `title`, waited for up to limit_s
// seconds (with visible, only a window that shows); "" when none came.
std::string find_window(const std::string& display, const std::string& title, int limit_s, bool visible = true);

// Where a window lies on its display, and its size.
struct Geometry {
  int x = -1, y = -1, w = 0, h = 0;
  bool ok() const { return x >= 0 && y >= 0 && w > 0 && h > 0; }
};
Geometry window_geometry(const std::string& display, const std::string& window);

// An area of a display saved as a PNG file, each block of factor x factor
// pixels taken as one; true when the file was written. errors gets what
// the grab said.
bool grab(const std::string& display, const Geometry& area, const std::string& png, int factor = 1,
          std::string* errors = nullptr);

// With Xlib (xlib.cpp, kept apart because Xlib's macros clash with
// GoogleTest's names):
// What a window manager sends when the user closes a window
// (WM_DELETE_WINDOW).
bool send_close(const std::string& display, unsigned long window);
// The 0xRRGGBB colours of the given points of a window (x, y in the
// window); false when the window cannot be read now.
bool window_pixels(const std::string& display, unsigned long window, const std::vector<std::pair<int, int>>& points,
                   std::vector<unsigned long>* rgb);

}  // namespace zevtest
