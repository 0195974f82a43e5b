// The backend of a program that the launcher runs: it draws in the
// launcher's window through the screen and the channel that the launcher
// names in ZEVANORT_WINDOW (channel.h). A thread of the program's own
// copies what was drawn into the screen (at most 60 frames a second, as
// the window backend presents them) and takes the launcher's input into
// the queues of inputq.h, which the program's polls read as they read a
// window's. When the launcher is gone, the program ends as it ends when
// its window is destroyed.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dos/exitproc.h"
#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/graph/underlay.h"
#include "platform/input/keyboard.h"
#include "platform/input/keysource.h"
#include "platform/input/mouse.h"
#include "platform/input/mousesource.h"
#include "platform/video/backends.h"
#include "platform/video/channel.h"
#include "platform/video/inputq.h"

extern char* program_invocation_short_name;  // glibc: the executable's base name

namespace video {

bool g_hosting = false;  // host.cpp: this program holds the window itself

namespace {

using channel::Message;

constexpr uint64_t kFrameMs = 16;
constexpr uint64_t kSettleMs = 4;
constexpr int kWelcomeMs = 3000;  // what the launcher may take to answer the start
constexpr int kFlushMs = 1000;    // what the last picture may take to arrive

struct Link {
  bool tried = false;
  int sock = -1;
  std::atomic<bool> gone{false};   // the launcher's end closed
  std::atomic<uint8_t> shifts{0};  // the shift keys held in the launcher's window
  uint8_t* screen = nullptr;
  bool linked = false;
  bool exit_hooked = false;
  std::thread thread;
  int wake_fd = -1;
  std::atomic<bool> quit{false};
  std::atomic<bool> wake_pending{false};
  std::mutex m;
  std::condition_variable cv;
  // Under m: the last picture sent is not taken yet; the program waits for
  // its last picture to arrive.
  bool in_flight = false;
  bool flush_asked = false, flushed = false;
  // The link thread's own.
  uint64_t sent_generation = 0, blank_generation = 0;
  uint64_t due_since = 0, last_sent = 0;
} l;

uint64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

bool send_message(const Message& m) {
  if (l.sock < 0 || l.gone.load()) return false;
  ssize_t n;
  do n = ::send(l.sock, &m, sizeof m, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof m);
}

void send_simple(uint32_t type, int a = 0, int b = 0) {
  Message m;
  m.type = type;
  m.a = a;
  m.b = b;
  send_message(m);
}

void put_text(Message& m, const std::string& text) {
  size_t n = std::min(text.size(), sizeof m.text - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters
  std::memcpy(m.text, text.data(), n);
  m.text[n] = 0;
}

// The two descriptors of ZEVANORT_WINDOW, checked: a screen of the right
// size and kind, and a channel of messages.
bool take_descriptors() {
  const char* v = std::getenv(channel::kVariable);
  if (!v || !*v || g_hosting) return false;
  char* end = nullptr;
  long screen_fd = std::strtol(v, &end, 10);
  if (end == v || *end != ',') return false;
  const char* rest = end + 1;
  long sock_fd = std::strtol(rest, &end, 10);
  if (end == rest || *end || screen_fd < 0 || sock_fd < 0 || screen_fd > 65535 || sock_fd > 65535) return false;
  struct stat st;
  if (fstat(static_cast<int>(screen_fd), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size < static_cast<off_t>(channel::kScreenBytes))
    return false;
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(static_cast<int>(sock_fd), SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_SEQPACKET)
    return false;
  void* p = mmap(nullptr, channel::kScreenBytes, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(screen_fd), 0);
  if (p == MAP_FAILED) return false;
  const auto* head = static_cast<const channel::ScreenHead*>(p);
  if (head->magic != channel::kMagic || head->version != channel::kVersion) {
    munmap(p, channel::kScreenBytes);
    return false;
  }
  // Neither goes on to a program this one might start.
  fcntl(static_cast<int>(screen_fd), F_SETFD, FD_CLOEXEC);
  fcntl(static_cast<int>(sock_fd), F_SETFD, FD_CLOEXEC);
  l.screen = static_cast<uint8_t*>(p);
  l.sock = static_cast<int>(sock_fd);
  return true;
}

// The launcher answers the start: true when the window is ours.
bool welcomed() {
  uint64_t until = now_ms() + kWelcomeMs;
  for (;;) {
    uint64_t now = now_ms();
    if (now >= until) return false;
    pollfd p{l.sock, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(until - now));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    Message m;
    ssize_t n = ::recv(l.sock, &m, sizeof m, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof m)) return false;
    if (m.type == channel::kWelcome) return true;
    if (m.type == channel::kRefused) return false;
  }
}

void drop_channel() {
  if (l.sock >= 0) ::close(l.sock);
  l.sock = -1;
}

// ---- the link thread ------------------------------------------------------

// The launcher is gone, and with it the window.
void lost() {
  l.gone.store(true);
  dos::request_end(0);
  inq::wake();
  std::lock_guard<std::mutex> lock(l.m);
  l.flushed = true;
  l.cv.notify_all();
}

void take(const Message& m) {
  switch (m.type) {
    case channel::kKeys:
      for (int i = 0; i < m.a && i < static_cast<int>(sizeof m.text); ++i)
        inq::push_key(static_cast<uint8_t>(m.text[i]));
      break;
    case channel::kMouse:
      if (m.d) inq::button_change(m.a, m.b, m.c);
      else inq::pointer_at(m.a, m.b);
      break;
    case channel::kWheel:
      inq::wheel(m.a);
      break;
    case channel::kShifts:
      l.shifts.store(static_cast<uint8_t>(m.a));
      break;
    case channel::kClose:
      kbd::close_arrived();
      inq::wake();
      break;
    case channel::kFrameTaken: {
      std::lock_guard<std::mutex> lock(l.m);
      l.in_flight = false;
      break;
    }
    default:
      break;
  }
}

// What was drawn goes to the screen: a frame after the last one and not
// before it has settled, or at once when the program waits for it.
void maybe_send_frame(bool flush) {
  {
    std::lock_guard<std::mutex> lock(l.m);
    if (l.in_flight) return;
  }
  const uint64_t g = graph::detail::generation();
  if (g == l.sent_generation || g == l.blank_generation) {
    l.due_since = 0;
    return;
  }
  const uint64_t now = now_ms();
  if (!l.due_since) l.due_since = now;
  if (!flush && now < std::max(l.last_sent + kFrameMs, l.due_since + kSettleMs)) return;
  const size_t n = static_cast<size_t>(graph::screen_width()) * graph::screen_height();
  bool composed = false;
  {
    auto lock = graph::detail::lock_framebuffer();
    l.sent_generation = graph::detail::generation();
    std::memcpy(l.screen + channel::kPixelsAt, graph::framebuffer(), n);
    // With an underlay the picture is composed here, where the underlay
    // is, by the function every backend composes with.
    composed = underlay::active_locked();
    if (composed)
      underlay::compose(graph::framebuffer(), graph::screen_width(), graph::screen_height(),
                        reinterpret_cast<uint32_t*>(l.screen + channel::kLayerAt));
  }
  {
    std::lock_guard<std::mutex> lock(l.m);
    l.in_flight = true;
  }
  l.last_sent = now;
  l.due_since = 0;
  Message frame;
  frame.type = channel::kFrame;
  frame.a = composed ? 1 : 0;
  if (!send_message(frame)) lost();
}

// Milliseconds until the waiting picture is due; -1 when none waits.
int frame_wait() {
  {
    std::lock_guard<std::mutex> lock(l.m);
    if (l.in_flight) return -1;
  }
  const uint64_t g = graph::detail::generation();
  if (g == l.sent_generation || g == l.blank_generation) return -1;
  const uint64_t now = now_ms(), since = l.due_since ? l.due_since : now;
  const uint64_t at = std::max(l.last_sent + kFrameMs, since + kSettleMs);
  return at <= now ? 0 : static_cast<int>(at - now);
}

void link_main() {
  while (!l.quit.load() && !l.gone.load()) {
    bool flush;
    {
      std::lock_guard<std::mutex> lock(l.m);
      flush = l.flush_asked;
    }
    int timeout = frame_wait();
    if (flush && timeout > 0) timeout = 0;
    pollfd p[2] = {{l.sock, POLLIN, 0}, {l.wake_fd, POLLIN, 0}};
    int r = ::poll(p, 2, timeout);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p[1].revents & POLLIN)) {
      uint64_t v;
      ssize_t ignored = ::read(l.wake_fd, &v, sizeof v);
      (void)ignored;
      l.wake_pending.store(false);
    }
    if (r > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      for (;;) {
        Message m;
        ssize_t n = ::recv(l.sock, &m, sizeof m, MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(sizeof m)) {
          take(m);
          continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        lost();  // the launcher's end closed
        return;
      }
    }
    {
      std::lock_guard<std::mutex> lock(l.m);
      flush = l.flush_asked;
    }
    maybe_send_frame(flush);
    if (flush) {
      std::lock_guard<std::mutex> lock(l.m);
      const uint64_t g = graph::detail::generation();
      if (!l.in_flight && (g == l.sent_generation || g == l.blank_generation)) {
        l.flushed = true;
        l.cv.notify_all();
      }
    }
  }
}

// ---- the program's thread -------------------------------------------------

void wake_link() {
  if (l.wake_pending.exchange(true)) return;
  uint64_t one = 1;
  ssize_t ignored = ::write(l.wake_fd, &one, sizeof one);
  (void)ignored;
}

void on_change() { wake_link(); }

void key_read() { send_simple(channel::kKeysRead, 1); }
void close_taken() { send_simple(channel::kCloseTaken); }
void ended_by_close() { send_simple(channel::kEndByClose); }
bool can_answer() { return true; }

void mouse_reset() {}
void shown_changed() { send_simple(channel::kPointer, mouse::pointer_shown() ? 1 : 0); }
uint8_t shift_flags() { return l.shifts.load(); }

// Function 4: the pointer is there from now on, and the launcher's window
// puts its own there.
void set_position(int x, int y) {
  x = std::clamp(x, 0, graph::screen_width() - 1);
  y = std::clamp(y, 0, graph::screen_height() - 1);
  inq::put_pointer(x, y);
  send_simple(channel::kSetPointer, x, y);
}

const kbd::KeySource kKeys{inq::key_pressed, inq::read_key, can_answer, close_taken, ended_by_close, shift_flags};
const mouse::MouseSource kMouse{inq::mouse_read, mouse_reset, shown_changed, set_position, inq::take_wheel};

void at_exit() { link_close(); }

}  // namespace

bool link_open() {
  if (!l.tried) {
    l.tried = true;
    if (!take_descriptors()) return false;
  }
  if (l.sock < 0 || l.gone.load()) return false;
  link_close();
  const auto* head = reinterpret_cast<const channel::ScreenHead*>(l.screen);
  const int w = graph::screen_width(), h = graph::screen_height();
  if (static_cast<int>(head->width) != w || static_cast<int>(head->height) != h) return false;
  Message hello;
  hello.type = channel::kHello;
  hello.a = w;
  hello.b = h;
  put_text(hello, program_invocation_short_name ? program_invocation_short_name : "");
  if (!send_message(hello) || !welcomed()) {
    drop_channel();
    return false;
  }
  if (l.wake_fd < 0) l.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (l.wake_fd < 0) {
    send_simple(channel::kBye);
    return false;
  }
  inq::reset(w / 2, h / 2);
  inq::set_read_hook(key_read);
  {
    std::lock_guard<std::mutex> lock(l.m);
    l.in_flight = false;
    l.flush_asked = l.flushed = false;
  }
  l.blank_generation = l.sent_generation = graph::detail::generation();
  l.due_since = l.last_sent = 0;
  l.quit.store(false);
  l.wake_pending.store(false);
  // The thread takes no signals: they reach the program's thread.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  l.thread = std::thread(link_main);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  l.linked = true;
  if (!l.exit_hooked) {
    dos::exit_chain_add(at_exit);
    l.exit_hooked = true;
  }
  kbd::set_key_source(&kKeys);
  mouse::set_mouse_source(&kMouse);
  graph::detail::set_change_hook(on_change);
  shown_changed();
  return true;
}

// The last picture reaches the window before the program lets it go, so
// that it stays there until the next program draws.
void link_close() {
  if (!l.linked) return;
  l.linked = false;
  graph::detail::set_change_hook(nullptr);
  {
    std::unique_lock<std::mutex> lock(l.m);
    l.flush_asked = true;
    l.flushed = false;
    wake_link();
    l.cv.wait_for(lock, std::chrono::milliseconds(kFlushMs), [] { return l.flushed; });
  }
  l.quit.store(true);
  wake_link();
  if (l.thread.joinable()) l.thread.join();
  kbd::set_key_source(nullptr);
  mouse::set_mouse_source(nullptr);
  inq::set_read_hook(nullptr);
  send_simple(channel::kBye);
}

void link_bell() { send_simple(channel::kBell); }

void link_title(const std::string& utf8) {
  if (!l.linked) return;
  Message m;
  m.type = channel::kTitle;
  put_text(m, utf8);
  send_message(m);
}

}  // namespace video
