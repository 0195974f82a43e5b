#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <deque>

#include "platform/dos/exitproc.h"
#include "platform/input/keyboard.h"
#include "platform/input/keysource.h"

namespace kbd {
namespace {

const KeySource* g_source = nullptr;

// The terminal: standard input in raw mode while the program runs, so that
// single keys, Esc and Ctrl-C arrive as bytes. Not a terminal: no key ever.
bool g_raw = false;
bool g_tried = false;
termios g_saved;
std::deque<uint8_t> g_pending;

void restore_terminal() {
  if (g_raw) tcsetattr(0, TCSANOW, &g_saved);
  g_raw = false;
}

bool terminal_ready() {
  if (!g_tried) {
    g_tried = true;
    if (isatty(0) && tcgetattr(0, &g_saved) == 0) {
      termios t = g_saved;
      t.c_lflag &= ~(ICANON | ECHO | ISIG);
      t.c_cc[VMIN] = 0;
      t.c_cc[VTIME] = 0;
      if (tcsetattr(0, TCSANOW, &t) == 0) {
        g_raw = true;
        dos::exit_chain_add(restore_terminal);
      }
    }
  }
  return g_raw;
}

int read_byte(int timeout_ms) {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return -1;
  unsigned char c;
  return ::read(0, &c, 1) == 1 ? c : -1;
}

// Turns the next terminal bytes into PC key codes.
void take_terminal_input() {
  int c = read_byte(0);
  if (c < 0) return;
  if (c == 27) {
    int b = read_byte(20);
    if (b == '[') {
      int k = read_byte(20);
      uint8_t scan = k == 'A' ? kUp : k == 'B' ? kDown : k == 'C' ? kRight : k == 'D' ? kLeft : 0;
      if (scan) {
        g_pending.push_back(0);
        g_pending.push_back(scan);
        return;
      }
    }
    g_pending.push_back(27);
    return;
  }
  g_pending.push_back(c == '\n' ? 13 : c == 127 ? 8 : static_cast<uint8_t>(c));
}

bool terminal_pressed() {
  if (!terminal_ready()) return false;
  if (g_pending.empty()) take_terminal_input();
  return !g_pending.empty();
}

uint8_t terminal_read() {
  while (!terminal_pressed()) {
    if (!g_raw) return 27;  // no terminal: nothing will ever come
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 50);
  }
  uint8_t k = g_pending.front();
  g_pending.pop_front();
  return k;
}

}  // namespace

void set_key_source(const KeySource* source) { g_source = source; }

bool key_pressed() { return g_source ? g_source->pressed() : terminal_pressed(); }

uint8_t read_key() { return g_source ? g_source->read() : terminal_read(); }

}  // namespace kbd
