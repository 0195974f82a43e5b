#include "platform/dos/console.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/host.h"

namespace con {
namespace {

const ScreenHook* g_screen = nullptr;
const TerminalHook* g_terminal = nullptr;

}  // namespace

void set_screen_hook(const ScreenHook* hook) { g_screen = hook; }
bool on_screen() { return g_screen != nullptr; }
void set_terminal_hook(const TerminalHook* hook) { g_terminal = hook; }

void write(std::string_view text) {
  dos::check_end();
  std::string u = cp437::to_utf8(text);
  std::fwrite(u.data(), 1, u.size(), stdout);
  if (g_screen) g_screen->write(text);
}

void write_line(std::string_view text) {
  write(text);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (g_screen) g_screen->write("\n");
}

void write_line_output(std::string_view text) {
  dos::check_end();
  std::string u = cp437::to_utf8(text);
  std::fwrite(u.data(), 1, u.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Reads byte by byte from the input handle, as DOS reads a console line, so
// that the rest of the input stays for the child programs.
std::string read_line() {
  std::fflush(stdout);
  std::string line;
  int c;
  while ((c = dos::host::read_input_byte()) >= 0 && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return cp437::from_utf8(line);
}

// DOS reads a line; what was typed before Enter is dropped. The wait looks
// up now and then, so that an end asked from outside is taken.
void wait_enter() {
  std::fflush(stdout);
  dos::check_end();
  if (g_screen) {
    g_screen->wait_enter();
    return;
  }
  if (g_terminal) {
    g_terminal->wait_enter();
    return;
  }
  // Input that is not a terminal (a pipe, a file, a desktop's start) has
  // nobody who would press Enter: a line already waiting there is taken,
  // else the wait ends at once. A terminal is waited on.
  const int wait_ms = ::isatty(0) ? 100 : 0;
  for (;;) {
    dos::check_end();
    pollfd p{0, POLLIN, 0};
    int r = ::poll(&p, 1, wait_ms);
    if (r == 0 && wait_ms == 0) return;
    if (r < 0 && errno != EINTR) return;
    if (r <= 0) continue;
    if (p.revents & POLLNVAL) return;
    int c = dos::host::read_input_byte();
    if (c < 0 || c == '\n') return;
  }
}

void bell() {
  std::fputc(7, stdout);
  std::fflush(stdout);
  if (g_screen && g_screen->bell) g_screen->bell();
}

void flush() { std::fflush(stdout); }

}  // namespace con
