#include "platform/dos/exitproc.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/host.h"
#include "platform/dos/mounts.h"
#include "platform/dos/trace.h"

namespace dos {
namespace {

std::vector<ExitProc>& chain() {
  static std::vector<ExitProc> c;
  return c;
}

bool g_hooked = false;

void at_exit_hook() { run_exit_chain(); }

// What a signal handler may look at: plain arrays, lock-free atomics.
constexpr int kGraceSeconds = 2;
constexpr int kMaxLastResort = 16;
constexpr int kMaxHeld = 64;

std::atomic<ExitProc> g_last_resort[kMaxLastResort];
// A held file belongs to the process that held it: a child process (a copy
// of the program) that ends erases none of its parent's files. It is held by
// its folder (a descriptor of its own), its name there and its identity: it
// goes only while that name is still that very file, so that a file the
// program did not make is never erased.
struct Held {
  std::atomic<bool> used{false};
  std::atomic<pid_t> owner{0};
  int dir = -1;
  uint64_t dev = 0, ino = 0;
  char name[256];
};
Held g_held[kMaxHeld];

void erase_one(Held& h) {
  if (h.owner.load() == ::getpid()) host::unlink_if(h.dir, h.name, h.dev, h.ino);
}

std::atomic<bool> g_end_asked{false};
std::atomic<int> g_end_code{0}, g_end_signal{0};
bool g_ending = false;  // the chain runs: checks no longer end anything
bool g_handlers = false;

// Ends the process by the signal itself, as it would have ended without
// the handler, so that the parent sees the signal; returns only where the
// signal does not end it. Async-signal-safe.
void die_of(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
  ::raise(sig);
}

// The end where the program stands: only async-signal-safe calls.
[[noreturn]] void last_resort() {
  for (auto& p : g_last_resort)
    if (ExitProc f = p.load()) f();
  for (auto& h : g_held)
    if (h.used.load()) erase_one(h);
  trace::end_now(g_end_code.load(), g_end_signal.load());
  if (int sig = g_end_signal.load()) die_of(sig);
  ::_exit(g_end_code.load());
}

void on_signal(int sig) {
  if (g_end_asked.load()) last_resort();  // asked twice: no more waiting
  request_end(signal_exit_code(sig), sig);
}

void on_alarm(int) { last_resort(); }

// SIGINT, SIGTERM and SIGHUP end the program by the exit chain, unless they
// were ignored when it started (as under nohup).
void install_handlers() {
  if (g_handlers) return;
  g_handlers = true;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
  sa.sa_handler = on_alarm;
  sigaction(SIGALRM, &sa, nullptr);
}

void hook_exit() {
  chain();  // exists before the hook, so that it is destroyed after it ran
  if (!g_hooked) {
    g_hooked = true;
    std::atexit(at_exit_hook);
  }
  install_handlers();
}

void let_go(Held& h) {
  h.used.store(false);
  if (h.dir >= 0) ::close(h.dir);
  h.dir = -1;
}

void erase_held() {
  for (auto& h : g_held) {
    if (!h.used.load()) continue;
    erase_one(h);
    let_go(h);
  }
}

// The file a DOS name names: its own name in its folder and its identity.
bool file_of(std::string_view dos_name, host::Place* at, uint64_t* dev, uint64_t* ino) {
  mounts::Path p;
  if (mounts::resolve(dos_name, &p) != 0 || !p.has_last || !p.found || !p.entry.is_file || p.entry.is_link)
    return false;
  *at = p.name();
  *dev = p.entry.dev;
  *ino = p.entry.ino;
  return true;
}

}  // namespace

void exit_chain_add(ExitProc proc) {
  hook_exit();
  chain().push_back(proc);
}

void run_exit_chain() {
  g_ending = true;
  ::alarm(0);  // the chain runs; a second signal still ends at once
  auto& c = chain();
  while (!c.empty()) {
    ExitProc p = c.back();
    c.pop_back();
    p();
  }
}

void halt(int code) {
  std::fflush(stdout);
  std::exit(code);  // the atexit hook runs the chain
}

void take_end_signals() { install_handlers(); }

void last_resort_add(ExitProc proc) {
  install_handlers();
  for (auto& p : g_last_resort) {
    ExitProc none = nullptr;
    if (p.load() == proc || p.compare_exchange_strong(none, proc)) return;
  }
}

void hold_temp_file(std::string_view dos_name) {
  host::Place at;
  uint64_t dev, ino;
  if (file_of(dos_name, &at, &dev, &ino)) (void)hold_file(at.dir.fd(), at.name, dev, ino);
}

void release_temp_file(std::string_view dos_name) {
  host::Place at;
  uint64_t dev = 0, ino = 0;
  const bool there = file_of(dos_name, &at, &dev, &ino);
  // An erased file is no longer there: let go of every held file whose
  // name no longer names it.
  for (int i = 0; i < kMaxHeld; ++i) {
    Held& h = g_held[i];
    if (!h.used.load()) continue;
    struct stat st;
    const bool gone = ::fstatat(h.dir, h.name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                      static_cast<uint64_t>(st.st_dev) != h.dev || static_cast<uint64_t>(st.st_ino) != h.ino;
    if (gone || (there && h.dev == dev && h.ino == ino)) let_go(h);
  }
}

int hold_file(int dir_fd, const std::string& name, uint64_t dev, uint64_t ino) {
  if (name.empty() || name.size() >= sizeof g_held[0].name) return -1;
  static bool chained = false;
  if (!chained) {
    chained = true;
    exit_chain_add(erase_held);
  }
  for (int i = 0; i < kMaxHeld; ++i) {
    Held& h = g_held[i];
    if (h.used.load()) continue;
    h.dir = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 3);
    if (h.dir < 0) return -1;
    std::memcpy(h.name, name.c_str(), name.size() + 1);
    h.dev = dev;
    h.ino = ino;
    h.owner.store(::getpid());
    h.used.store(true);
    return i;
  }
  return -1;
}

void release_file(int slot) {
  if (slot >= 0 && slot < kMaxHeld && g_held[slot].used.load()) let_go(g_held[slot]);
}

void request_end(int code, int signal) {
  if (g_end_asked.exchange(true)) return;
  g_end_code.store(code);
  g_end_signal.store(signal);
  ::alarm(kGraceSeconds);
}

bool end_requested() { return g_end_asked.load(); }

void check_end() {
  if (!g_end_asked.load() || g_ending) return;
  ::alarm(0);
  int sig = g_end_signal.load();
  if (sig == 0) halt(g_end_code.load());
  std::fflush(stdout);
  run_exit_chain();
  std::fflush(stdout);
  std::fflush(stderr);
  trace::end_now(signal_exit_code(sig), sig);
  die_of(sig);
  ::_exit(signal_exit_code(sig));
}

}  // namespace dos
