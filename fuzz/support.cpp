/*
 * Gives the fuzz targets a folder of their own, files to read, a headless screen and one way to
 * report a finding. enter_work_dir comes before put_file, which takes names relative to the
 * current folder. start_screen hands the program key, mouse and clock sources that answer from the
 * state kept here, filled by feed_keys and feed_mouse. That state outlives a single input, so keys
 * left unread stay queued until the next feed.
 */
#include "support.h"

#include <fcntl.h>
#include <ftw.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/dos/exitproc.h"
#include "platform/graph/graph.h"
#include "platform/input/clocksource.h"
#include "platform/input/keysource.h"
#include "platform/input/mousesource.h"
#include "ui/screen.h"

namespace fuzz {
namespace {

std::string g_dir;
std::deque<uint8_t> g_keys;
std::deque<MouseState> g_mouse;
MouseState g_last;
uint64_t g_now = 0;
int g_stderr = -1;  // the real standard error while it is hushed
int g_null = -1;

bool fed_pressed() { return !g_keys.empty(); }
uint8_t fed_read() {
  // An empty queue answers 27, the Escape code, instead of waiting.
  if (g_keys.empty()) return 27;
  uint8_t k = g_keys.front();
  g_keys.pop_front();
  return k;
}
bool fed_can_answer() { return !g_keys.empty(); }
const kbd::KeySource kKeys{fed_pressed, fed_read, fed_can_answer};

void mouse_read(int* x, int* y, int* b) {
  if (!g_mouse.empty()) {
    g_last = g_mouse.front();
    g_mouse.pop_front();
  } else {
    // Once the states run out the pointer stays put with its buttons up: after a last state of (5,
    // 5) pressed, the next read gives (5, 5) released.
    g_last.buttons = 0;
  }
  *x = g_last.x;
  *y = g_last.y;
  *b = g_last.buttons;
}
void mouse_reset() {}
const mouse::MouseSource kMouse{mouse_read, mouse_reset};

uint64_t now_ms() { return g_now; }
// Waiting only moves the counter, so long delays cost no real time.
void delay_ms(uint32_t ms) { g_now += ms; }
const clk::ClockSource kClock{now_ms, delay_ms, nullptr};

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// At a normal end of the run the folder goes; after a crash it stays, for a
// look at what the reader left.
void nothing() {}

void remove_work_dir() {
  if (g_dir.empty() || chdir("/") != 0) return;
  // FTW_DEPTH removes a folder's contents before the folder; FTW_PHYS removes a link itself and
  // never walks into its target.
  nftw(g_dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

const std::string& enter_work_dir() {
  if (!g_dir.empty()) return g_dir;
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zevfuzz.XXXXXX";
  // mkdtemp writes the real name over the X's in templ, so g_dir must be taken from it afterwards.
  if (!mkdtemp(templ.data()) || chdir(templ.c_str()) != 0) fail("no working folder " + templ);
  g_dir = templ;
  std::atexit(remove_work_dir);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 1);
  return g_dir;
}

void keep_fuzzer_signals() {
  static bool done = false;
  if (done) return;
  done = true;
  const int sigs[] = {SIGALRM, SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved[4];
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], nullptr, &saved[i]);
  dos::exit_chain_add(nothing);  // the DOS layer takes its signals now, once
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], &saved[i], nullptr);
}

void put_file(const std::string& name, const uint8_t* data, size_t size) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("cannot write " + name);
  size_t done = 0;
  // write may take fewer bytes than asked, so the rest is offered again.
  while (done < size) {
    ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) fail("cannot write " + name);
    done += static_cast<size_t>(w);
  }
  close(fd);
}

void put_file(const std::string& name, const std::string& bytes) {
  put_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void start_screen() {
  static bool started = false;
  if (!started) {
    setenv("ZEVANORT_VIDEO", "headless", 1);
    setenv("ZEVANORT_GRAPHICS", "vga", 1);
    unsetenv("ZEVANORT_SCRIPT");
    screen::screen_start();
    started = true;
  }
  // Outside the guard, so each call puts these sources back.
  kbd::set_key_source(&kKeys);
  mouse::set_mouse_source(&kMouse);
  clk::set_clock_source(&kClock);
}

void paint_pattern() {
  for (int y = 0; y < graph::screen_height(); y += 3) {
    // At y = 30 the band gets colour 10 and the line colour 15; the offset of 5 keeps the two
    // different.
    graph::set_fill_style_solid((y / 3) % 16);
    graph::bar(0, y, graph::screen_width() - 1, y + 2);
    graph::set_color((y / 3 + 5) % 16);
    graph::line(y % graph::screen_width(), 0, (y * 7) % graph::screen_width(), graph::screen_height() - 1);
  }
}

void feed_keys(const std::vector<uint8_t>& keys) { g_keys.assign(keys.begin(), keys.end()); }

void feed_mouse(const std::vector<MouseState>& states) {
  g_mouse.assign(states.begin(), states.end());
  g_last = MouseState{};
}

// Cuts at most parts - 1 times, leaving later separators in the last part: "a|b|c" at "|" gives
// "a", "b|c" for 2 parts and "a", "b", "c", "" for 4.
std::vector<std::string> split(const uint8_t* data, size_t size, const std::string& sep, size_t parts) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  size_t pos = 0;
  while (out.size() + 1 < parts) {
    size_t at = all.find(sep, pos);
    if (at == std::string::npos) break;
    out.push_back(all.substr(pos, at - pos));
    pos = at + sep.size();
  }
  out.push_back(all.substr(std::min(pos, all.size())));
  while (out.size() < parts) out.emplace_back();
  return out;
}

void hush_stderr(bool on) {
  if (g_stderr < 0) {
    std::fflush(stderr);
    g_stderr = dup(2);
    g_null = open("/dev/null", O_WRONLY);
    // Sanitizer reports go to the saved descriptor, so they show even while hushed.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(g_stderr)));
  }
  std::fflush(stderr);
  dup2(on ? g_null : g_stderr, 2);
}

// abort skips the atexit handlers, which is why the working folder survives a failure.
void fail(const std::string& what) {
  if (g_stderr >= 0) dup2(g_stderr, 2);  // the fuzzer's report of the crash follows
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
