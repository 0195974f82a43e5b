#include "platform/dos/exitproc.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dos {
namespace {

std::vector<ExitProc>& chain() {
  static std::vector<ExitProc> c;
  return c;
}

bool g_hooked = false;

void at_exit_hook() { run_exit_chain(); }

}  // namespace

void exit_chain_add(ExitProc proc) {
  // The chain must exist before the hook is registered, so that it is
  // destroyed only after the hook has run.
  chain();
  if (!g_hooked) {
    g_hooked = true;
    std::atexit(at_exit_hook);
  }
  chain().push_back(proc);
}

void run_exit_chain() {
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

}  // namespace dos
