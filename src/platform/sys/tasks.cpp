// POSIX side of the host tools' services: fork and wait, signals, stderr.
#include "platform/sys/tasks.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"

namespace sys {
namespace {

std::set<long> g_children;
volatile sig_atomic_t g_interrupted = 0;
bool g_watching = false;
bool g_watched[NSIG] = {};  // the signals watch_interrupts took over

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};

void note_interrupt(int) { g_interrupted = 1; }

void note_child(int) {}

// Children are waited for by this program, never reaped by the host (as
// SIGCHLD inherited as ignored would have it); the end of one interrupts
// the wait of task_wait.
void own_children() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction sa {};
  sa.sa_handler = note_child;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  ::sigaction(SIGCHLD, &sa, nullptr);
}

// The signals that end a wait: a child's end and the interrupts.
sigset_t wait_signals() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGCHLD);
  for (int sig : kWatched) sigaddset(&s, sig);
  return s;
}

}  // namespace

int cpu_count() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

long task_start(int (*fn)(void*), void* arg) {
  own_children();
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  // The ending signals wait until the child has its own handlers: one that
  // came in between would otherwise only be noted by the parent's handler,
  // and the child would work on to its end.
  sigset_t ending, old;
  sigemptyset(&ending);
  for (int sig : kWatched) sigaddset(&ending, sig);
  pthread_sigmask(SIG_BLOCK, &ending, &old);
  pid_t pid = ::fork();
  if (pid != 0) pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) return 0;
  if (pid == 0) {
    // A child outlives no parent: when the parent is killed outright, its
    // children are killed too, rather than work on for nobody (what they
    // leave is the parent's, as if it had been killed alone).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(dos::signal_exit_code(SIGKILL));
    ::signal(SIGCHLD, SIG_DFL);
    // The child ends on Ctrl-C as a program does.
    if (g_watching)
      for (int sig : kWatched)
        if (g_watched[sig]) ::signal(sig, SIG_DFL);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    g_children.clear();
    dos::halt(fn(arg));
  }
  g_children.insert(pid);
  return pid;
}

bool task_wait(long* id, int* exit_code) {
  if (g_children.empty()) return false;
  // With the signals held back, an interrupt or a child's end between the
  // look and the wait cannot be missed: sigsuspend lets them in and waits
  // in one step.
  const sigset_t held = wait_signals();
  sigset_t old, open;
  ::sigprocmask(SIG_BLOCK, &held, &old);
  open = old;
  for (int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigdelset(&open, sig);
  int status = 0;
  pid_t pid = 0;
  bool ended = false, lost = false;
  while (!g_interrupted) {
    pid = ::waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      ended = true;
      break;
    }
    if (pid < 0 && errno == ECHILD) {
      // Children that were started but cannot be waited for any more: each
      // ends, as far as anybody can tell, without a result.
      pid = static_cast<pid_t>(*g_children.begin());
      ended = lost = true;
      break;
    }
    if (pid < 0 && errno != EINTR) break;
    if (pid == 0) ::sigsuspend(&open);
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  if (!ended) return false;
  g_children.erase(pid);
  *id = pid;
  *exit_code = lost                  ? kTaskLost
               : WIFEXITED(status)   ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? dos::signal_exit_code(WTERMSIG(status))
                                     : 0;
  return true;
}

void task_stop_all() {
  for (long pid : g_children) ::kill(static_cast<pid_t>(pid), SIGTERM);
  for (long pid : g_children) {
    int status;
    while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
    }
  }
  g_children.clear();
}

void watch_interrupts() {
  // The exit chain's handlers first, so that a file held later (which makes
  // the chain take the signals) does not take them back.
  dos::take_end_signals();
  struct sigaction sa {};
  sa.sa_handler = note_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait returns when the signal comes
  for (int sig : kWatched) {
    // A hang-up ignored at the start (nohup) stays ignored.
    struct sigaction old {};
    if (sig == SIGHUP && ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
    g_watched[sig] = true;
  }
  g_watching = true;
}

bool interrupted() { return g_interrupted != 0; }

void error_line(std::string_view cp437_text) {
  std::string line = cp437::to_utf8(cp437_text);
  line += '\n';
  std::fflush(stdout);
  // One write, so that the lines of several children do not mix.
  ssize_t ignored = ::write(2, line.data(), line.size());
  (void)ignored;
}

}  // namespace sys
