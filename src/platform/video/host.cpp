// The launcher's side of the channel (channel.h). The window is the window
// backend's; each program the launcher runs gets the screen and a fresh
// socket pair, whose child end always takes the same descriptor number, so
// that ZEVANORT_WINDOW is set once, before any thread runs. A thread reads
// the child's messages: its pictures go into the window's framebuffer, its
// pointer, title and bell to the window; the window's thread passes the
// input on while the child has graphics on.
#include "platform/video/host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/video/backends.h"
#include "platform/video/channel.h"
#include "platform/video/inputq.h"
#include "platform/video/video.h"
#include "platform/video/window.h"

extern char* program_invocation_short_name;  // glibc: the executable's base name

namespace video {

extern bool g_hosting;  // link.cpp

namespace {

using channel::Message;

struct Host {
  bool open = false;
  int screen_fd = -1, slot = -1, null_fd = -1;
  uint8_t* screen = nullptr;
  int w = 0, h = 0;
  std::thread reader;
  int stop_fd = -1;
  // Under m: the child's end of the channel and what is known of it.
  std::mutex m;
  int sock = -1;
  bool linked = false;       // the child has graphics on
  bool told_source = false;  // its name is the window's source
  std::string name;
  bool close_pending = false;  // a close waits for a program to take it
  bool close_sent = false;     // ... and the linked child has it
  bool ended_by_close = false;
} h;

bool send_locked(const Message& m) {
  if (h.sock < 0) return false;
  ssize_t n;
  do n = ::send(h.sock, &m, sizeof m, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof m);
}

void send_simple_locked(uint32_t type) {
  Message m;
  m.type = type;
  send_locked(m);
}

void give_keys_locked() {
  Message m;
  m.type = channel::kKeys;
  for (;;) {
    size_t n = inq::give_keys(reinterpret_cast<uint8_t*>(m.text), 100);
    if (n == 0) return;
    m.a = static_cast<int32_t>(n);
    send_locked(m);
  }
}

void give_close_locked() {
  if (h.linked && h.close_pending && !h.close_sent) {
    send_simple_locked(channel::kClose);
    h.close_sent = true;
  }
}

// The child let go of graphics (or ended): its keys not read come back, its
// pointer goes, a close it did not take waits for the next program.
void unlink_locked() {
  if (!h.linked) return;
  h.linked = false;
  h.close_sent = false;
  inq::take_back_keys();
  window::show_pointer(false);
}

// ---- the window's thread: the input passed on ------------------------------

void forward_keys() {
  std::lock_guard<std::mutex> lock(h.m);
  if (h.linked) give_keys_locked();
}

void forward_pointer(int x, int y, int buttons, bool change) {
  std::lock_guard<std::mutex> lock(h.m);
  if (!h.linked) return;
  Message m;
  m.type = channel::kMouse;
  m.a = x, m.b = y, m.c = buttons, m.d = change ? 1 : 0;
  send_locked(m);
}

void forward_close() {
  std::lock_guard<std::mutex> lock(h.m);
  h.close_pending = true;
  give_close_locked();
}

void forward_number(uint32_t type, int value) {
  std::lock_guard<std::mutex> lock(h.m);
  if (!h.linked) return;
  Message m;
  m.type = type;
  m.a = value;
  send_locked(m);
}

void forward_wheel(int notches) { forward_number(channel::kWheel, notches); }
void forward_shifts(uint8_t flags) { forward_number(channel::kShifts, flags); }

const window::Forward kForward{forward_keys, forward_pointer, forward_close, forward_wheel, forward_shifts};

// ---- the reader -------------------------------------------------------------

void hello(const Message& m) {
  std::lock_guard<std::mutex> lock(h.m);
  if (m.a != h.w || m.b != h.h) {
    send_simple_locked(channel::kRefused);
    return;
  }
  h.name.assign(m.text, strnlen(m.text, sizeof m.text));
  h.linked = true;
  h.told_source = false;
  inq::forget_changes();
  send_simple_locked(channel::kWelcome);
  Message p;
  p.type = channel::kMouse;
  inq::pointer_now(&p.a, &p.b, &p.c);
  send_locked(p);
  give_keys_locked();
  give_close_locked();
}

void take(const Message& m) {
  switch (m.type) {
    case channel::kHello:
      hello(m);
      break;
    case channel::kFrame: {
      std::lock_guard<std::mutex> lock(h.m);
      if (!h.linked) break;
      if (!h.told_source) {
        window::set_source(h.name);
        h.told_source = true;
      }
      const size_t n = static_cast<size_t>(h.w) * h.h;
      window::set_composed(m.a == 1 ? reinterpret_cast<const uint32_t*>(h.screen + channel::kLayerAt) : nullptr, n,
                           graph::detail::generation() + 1);
      graph::detail::take_picture(h.screen + channel::kPixelsAt, n);
      send_simple_locked(channel::kFrameTaken);
      break;
    }
    case channel::kPointer:
      window::show_pointer(m.a != 0);
      break;
    case channel::kTitle:
      window::set_title(std::string(m.text, strnlen(m.text, sizeof m.text)));
      break;
    case channel::kBell:
      sdl_bell();
      break;
    case channel::kKeysRead:
      inq::keys_taken(static_cast<size_t>(std::max(0, m.a)));
      break;
    case channel::kCloseTaken: {
      std::lock_guard<std::mutex> lock(h.m);
      h.close_pending = h.close_sent = false;
      break;
    }
    case channel::kEndByClose: {
      std::lock_guard<std::mutex> lock(h.m);
      h.ended_by_close = true;
      break;
    }
    case channel::kSetPointer:
      window::move_pointer(m.a, m.b);
      break;
    case channel::kBye: {
      std::lock_guard<std::mutex> lock(h.m);
      unlink_locked();
      break;
    }
    default:
      break;
  }
}

// Reads until told to stop, then takes what the child left in the channel.
void reader_main(int sock) {
  bool stop = false;
  while (!stop) {
    pollfd p[2] = {{sock, POLLIN, 0}, {h.stop_fd, POLLIN, 0}};
    int r = ::poll(p, 2, -1);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p[1].revents & POLLIN)) stop = true;
    if (r <= 0 || (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)) && !stop)) continue;
    for (;;) {
      Message m;
      ssize_t n = ::recv(sock, &m, sizeof m, MSG_DONTWAIT);
      if (n == static_cast<ssize_t>(sizeof m)) {
        take(m);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (n < 0 && errno != EAGAIN)) stop = true;  // the child's end is closed
      break;
    }
  }
  uint64_t v;
  ssize_t ignored = ::read(h.stop_fd, &v, sizeof v);
  (void)ignored;
}

}  // namespace

bool host_open() {
  if (h.open) return true;
  const char* name = std::getenv("ZEVANORT_VIDEO");
  if (name && *name && strcasecmp(name, "sdl") != 0) return false;
  // The screen and the number the children's channel will have; the
  // environment is set while no other thread runs.
  h.screen_fd = memfd_create("zevanort-screen", MFD_CLOEXEC);
  h.null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  h.slot = ::open("/dev/null", O_RDWR);
  h.stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bool ok = h.screen_fd >= 0 && h.null_fd >= 0 && h.slot >= 0 && h.stop_fd >= 0 &&
            ftruncate(h.screen_fd, static_cast<off_t>(channel::kScreenBytes)) == 0;
  void* p = ok ? mmap(nullptr, channel::kScreenBytes, PROT_READ | PROT_WRITE, MAP_SHARED, h.screen_fd, 0) : MAP_FAILED;
  if (p != MAP_FAILED) {
    g_hosting = true;
    const std::string value = std::to_string(h.screen_fd) + "," + std::to_string(h.slot);
    ::setenv(channel::kVariable, value.c_str(), 1);
    graph::init_graph();
    ok = graph::graph_result() == graph::grOk;
  } else {
    ok = false;
  }
  if (!ok) {
    graph::close_graph();
    ::unsetenv(channel::kVariable);
    g_hosting = false;
    if (p != MAP_FAILED) munmap(p, channel::kScreenBytes);
    for (int* fd : {&h.screen_fd, &h.null_fd, &h.slot, &h.stop_fd}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
    return false;
  }
  h.screen = static_cast<uint8_t*>(p);
  h.w = graph::screen_width();
  h.h = graph::screen_height();
  auto* head = reinterpret_cast<channel::ScreenHead*>(h.screen);
  head->magic = channel::kMagic;
  head->version = channel::kVersion;
  head->width = static_cast<uint32_t>(h.w);
  head->height = static_cast<uint32_t>(h.h);
  fcntl(h.screen_fd, F_SETFD, 0);  // the children inherit the screen
  window::set_forward(&kForward);
  h.open = true;
  return true;
}

bool host_is_open() { return h.open; }

void host_child_begin() {
  if (!h.open) return;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return;
  // A stop left from the last child (whose reader had seen its end first)
  // must not stop this one's reader.
  uint64_t v;
  while (::read(h.stop_fd, &v, sizeof v) > 0) {
  }
  dup2(sv[1], h.slot);  // without close-on-exec: the child's
  ::close(sv[1]);
  {
    std::lock_guard<std::mutex> lock(h.m);
    h.sock = sv[0];
    h.linked = false;
    h.ended_by_close = false;
    h.name.clear();
  }
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  h.reader = std::thread(reader_main, sv[0]);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool host_child_end() {
  if (!h.open || !h.reader.joinable()) return false;
  dup2(h.null_fd, h.slot);
  uint64_t one = 1;
  ssize_t ignored = ::write(h.stop_fd, &one, sizeof one);
  (void)ignored;
  h.reader.join();
  std::lock_guard<std::mutex> lock(h.m);
  unlink_locked();
  ::close(h.sock);
  h.sock = -1;
  // What the launcher draws from now on is its own.
  window::set_source(program_invocation_short_name ? program_invocation_short_name : "zevanort");
  return h.ended_by_close;
}

void host_close() {
  if (!h.open) return;
  window::set_forward(nullptr);
  graph::close_graph();
  ::unsetenv(channel::kVariable);
  munmap(h.screen, channel::kScreenBytes);
  for (int* fd : {&h.screen_fd, &h.null_fd, &h.slot, &h.stop_fd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  h.screen = nullptr;
  h.open = false;
  g_hosting = false;
}

}  // namespace video
