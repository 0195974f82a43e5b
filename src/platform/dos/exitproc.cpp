#include "platform/dos/exitproc.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
// of the program) that ends erases none of its parent's files.
struct Held {
  std::atomic<bool> used{false};
  std::atomic<pid_t> owner{0};
  char path[4096];
};
Held g_held[kMaxHeld];

std::atomic<bool> g_end_asked{false};
std::atomic<int> g_end_code{0}, g_end_signal{0};
bool g_ending = false;  // the chain runs: checks no longer end anything
bool g_handlers = false;

// The end where the program stands: only async-signal-safe calls.
[[noreturn]] void last_resort() {
  for (auto& p : g_last_resort)
    if (ExitProc f = p.load()) f();
  const pid_t me = ::getpid();
  for (auto& h : g_held)
    if (h.used.load() && h.owner.load() == me) ::unlink(h.path);
  trace::end_now(g_end_code.load(), g_end_signal.load());
  if (int sig = g_end_signal.load()) {
    ::signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
    ::raise(sig);
  }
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

// The host path of a DOS name, or empty.
std::string host_file(std::string_view dos_name) {
  mounts::Path p;
  if (mounts::resolve(dos_name, &p) != 0 || !p.has_last || !p.found) return {};
  return p.host_file();
}

void erase_held() {
  const pid_t me = ::getpid();
  for (auto& h : g_held) {
    if (!h.used.load()) continue;
    if (h.owner.load() == me) ::unlink(h.path);
    h.used.store(false);
  }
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

void hold_temp_file(std::string_view dos_name) { hold_host_temp(host_file(dos_name)); }

void release_temp_file(std::string_view dos_name) { release_host_temp(host_file(dos_name)); }

void hold_host_temp(const std::string& path) {
  if (path.empty() || path.size() >= sizeof g_held[0].path) return;
  static bool chained = false;
  if (!chained) {
    chained = true;
    exit_chain_add(erase_held);
  }
  for (auto& h : g_held) {
    if (h.used.load()) continue;
    std::memcpy(h.path, path.c_str(), path.size() + 1);
    h.owner.store(::getpid());
    h.used.store(true);
    return;
  }
}

void release_host_temp(const std::string& path) {
  // An erased file no longer resolves: let go of every held name that is gone.
  for (auto& h : g_held) {
    if (!h.used.load()) continue;
    if ((!path.empty() && path == h.path) || ::access(h.path, F_OK) != 0) h.used.store(false);
  }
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
  ::signal(sig, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
  ::raise(sig);
  ::_exit(signal_exit_code(sig));
}

}  // namespace dos
