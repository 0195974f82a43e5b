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

void note_interrupt(int) { g_interrupted = 1; }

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
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  // The ending signals wait until the child has its own handlers: one that
  // came in between would otherwise only be noted by the parent's handler,
  // and the child would work on to its end.
  sigset_t ending, old;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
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
    // The child ends on Ctrl-C as a program does.
    if (g_watching)
      for (int sig : {SIGINT, SIGTERM, SIGHUP})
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
  int status = 0;
  pid_t pid;
  for (;;) {
    // An interrupt that came before the wait (while a child was being
    // started) ends it too, rather than when the children are done.
    if (g_interrupted) return false;
    pid = ::waitpid(-1, &status, 0);
    if (pid >= 0) break;
    if (errno != EINTR) return false;
  }
  g_children.erase(pid);
  *id = pid;
  *exit_code = WIFEXITED(status)     ? WEXITSTATUS(status)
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
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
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
