#include "platform/input/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/host.h"
#include "platform/input/keysource.h"

namespace kbd {
namespace {

const KeySource* g_source = nullptr;
// Bytes put back by unread_key; they come before the source's.
std::deque<uint8_t> g_unread;

// The close request: set by a backend's thread, taken by the program's.
std::atomic<bool> g_close{false};
std::atomic<bool> g_close_as_input{false};

// The terminal: standard input in raw mode while the program runs, so that
// single keys, Esc and Ctrl-C arrive as bytes. Not a terminal, or one whose
// foreground belongs to another program: no key ever.
bool g_raw = false;
bool g_tried = false;
bool g_gone = false;       // the terminal hung up
bool g_input_end = false;  // redirected input read to its end
termios g_saved;
std::deque<uint8_t> g_pending;
int g_back = -1;  // a byte read ahead that belongs to the next key

// What a sequence may take to arrive whole after its first byte.
constexpr int kSequenceMs = 30;

void restore_terminal() {
  if (g_raw) tcsetattr(0, TCSANOW, &g_saved);
  g_raw = false;
}

void release_terminal() {
  restore_terminal();
  con::set_terminal_hook(nullptr);
}

void terminal_wait_enter();
const con::TerminalHook kTerminalHook{terminal_wait_enter};

bool terminal_ready() {
  if (!g_tried) {
    g_tried = true;
    // Only the terminal's foreground may change its mode and read it.
    if (isatty(0) && tcgetpgrp(0) == getpgrp() && tcgetattr(0, &g_saved) == 0) {
      termios t = g_saved;
      t.c_lflag &= ~(ICANON | ECHO | ISIG);
      t.c_cc[VMIN] = 0;
      t.c_cc[VTIME] = 0;
      if (tcsetattr(0, TCSANOW, &t) == 0) {
        g_raw = true;
        dos::exit_chain_add(release_terminal);
        dos::last_resort_add(restore_terminal);
        con::set_terminal_hook(&kTerminalHook);
      }
    }
  }
  return g_raw && !g_gone;
}

int read_byte(int timeout_ms) {
  if (g_back >= 0) {
    int c = g_back;
    g_back = -1;
    return c;
  }
  if (g_gone) return -1;
  pollfd p{0, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r <= 0) return -1;
  unsigned char c;
  ssize_t n = ::read(0, &c, 1);
  if (n == 1) return c;
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) g_gone = true;
  return -1;
}

// Key codes: a character, or kExt + scan code for an extended key.
constexpr int kExt = 0x100;

int alt_key(int c) {
  static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int kFirst[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i]; ++i)
      if (kRows[r][i] == c) return kExt + kFirst[r] + i;
  if (c >= '1' && c <= '9') return kExt + 120 + (c - '1');
  if (c == '0') return kExt + 129;
  return -1;
}

// The scan code with Ctrl held, for the keys that have one.
int ctrl_key(int scan) {
  switch (scan) {
    case kLeft:
      return 115;
    case kRight:
      return 116;
    case kHome:
      return 119;
    case kEnd:
      return 117;
    case kPgUp:
      return 132;
    case kPgDn:
      return 118;
    case kUp:
      return 141;
    case kDown:
      return 145;
    default:
      return -1;
  }
}

// The scan code of a sequence's final letter, for the letters that CSI and
// SS3 sequences share (cursor keys, Home, End, F1 to F4); -1 for another.
int letter_scan(int c) {
  switch (c) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1 + (c - 'P');
    default:
      return -1;
  }
}

// The scan code of "Esc [ n ~"; -1 for a number we do not know.
int tilde_scan(int n) {
  if (n == 1 || n == 7) return kHome;
  if (n == 2) return kIns;
  if (n == 3) return kDel;
  if (n == 4 || n == 8) return kEnd;
  if (n == 5) return kPgUp;
  if (n == 6) return kPgDn;
  if (n >= 11 && n <= 15) return kF1 + (n - 11);
  if (n >= 17 && n <= 21) return kF1 + 5 + (n - 17);
  if (n == 23) return kF11;
  if (n == 24) return kF12;
  return -1;
}

// After "Esc [": parameters, intermediate bytes and the final byte.
int csi_key() {
  int c = read_byte(kSequenceMs);
  if (c == '[') {  // the Linux console's F1 to F5: Esc [ [ A..E
    c = read_byte(kSequenceMs);
    return c >= 'A' && c <= 'E' ? kExt + kF1 + (c - 'A') : -1;
  }
  std::string params;
  while (c >= 0x20 && c <= 0x3F) {
    params += static_cast<char>(c);
    c = read_byte(kSequenceMs);
  }
  if (c < 0x40 || c > 0x7E) {  // broken off: what came is dropped
    if (c >= 0) g_back = c;
    return -1;
  }
  int n = 0, mod = 1;
  size_t semi = params.find(';');
  for (size_t i = 0; i < params.size() && i < semi; ++i)
    if (params[i] >= '0' && params[i] <= '9') n = n * 10 + (params[i] - '0');
  if (semi != std::string::npos) mod = std::atoi(params.c_str() + semi + 1);
  if (c == 'Z') return mod == 1 ? kExt + kShiftTab : -1;
  const int scan = c == '~' ? tilde_scan(n) : letter_scan(c);
  if (scan < 0) return -1;
  if (mod == 1 || mod == 2) return kExt + scan;  // plain, or with Shift
  if (mod == 5 && ctrl_key(scan) > 0) return kExt + ctrl_key(scan);
  return -1;
}

// After "Esc O": the cursor keys, Home, End, F1 to F4 and keypad Enter in
// the terminal's application mode; alone it is Alt-O.
int ss3_key() {
  int c = read_byte(kSequenceMs);
  if (c == -1) return alt_key('o');
  if (c == 'M') return 13;
  const int scan = letter_scan(c);
  return scan < 0 ? -1 : kExt + scan;
}

// A character of UTF-8 from its first byte, in CP437.
int utf8_key(int lead) {
  int len = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
  if (len == 0) return -1;
  uint32_t cp = static_cast<uint32_t>(lead) & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (int i = 1; i < len; ++i) {
    int c = read_byte(kSequenceMs);
    if (c < 0x80 || c > 0xBF) {
      if (c >= 0) g_back = c;
      return -1;
    }
    cp = cp << 6 | (static_cast<uint32_t>(c) & 0x3F);
  }
  uint8_t b = 0;
  return cp437::from_unicode(cp, &b) && b >= 0x80 ? b : -1;
}

// After an Esc: a sequence, Alt with a key, or the Esc key itself.
int escape_key() {
  int b = read_byte(kSequenceMs);
  if (b < 0) return 27;
  if (b == '[') return csi_key();
  if (b == 'O') return ss3_key();
  if (b >= 0x80) {
    utf8_key(b);  // Alt with a letter CP437 may have: no such key on a PC
    return -1;
  }
  if (b == 27) {
    // Alt with a cursor key (Esc Esc [ A) is dropped; two Esc keys stay two.
    int c = read_byte(kSequenceMs);
    if (c == '[' || c == 'O') {
      if (c == '[') csi_key();
      else ss3_key();
      return -1;
    }
    if (c >= 0) g_back = c;
    g_pending.push_back(27);
    return 27;
  }
  return alt_key(b);
}

// Turns the next terminal key into PC key codes.
void take_terminal_input() {
  int c = read_byte(0);
  if (c < 0) return;
  int k = c == 27 ? escape_key() : c >= 0x80 ? utf8_key(c) : c == '\n' || c == '\r' ? 13 : c == 127 ? 8 : c;
  if (k < 0) return;
  if (k >= kExt) {
    g_pending.push_back(0);
    g_pending.push_back(static_cast<uint8_t>(k - kExt));
  } else {
    g_pending.push_back(static_cast<uint8_t>(k));
  }
}

bool terminal_pressed() {
  if (!terminal_ready()) return !g_pending.empty();
  if (g_pending.empty()) take_terminal_input();
  return !g_pending.empty();
}

uint8_t terminal_read() {
  while (!terminal_pressed()) {
    if (!g_raw || g_gone) return 27;  // no terminal: nothing will ever come
    dos::check_end();
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 50);
  }
  uint8_t k = g_pending.front();
  g_pending.pop_front();
  return k;
}

// A wait for Enter on the raw terminal: the keys before Enter are dropped.
void terminal_wait_enter() {
  while (terminal_read() != 13)
    if (!g_raw || g_gone) return;
}

}  // namespace

void set_key_source(const KeySource* source) {
  g_source = source;
  g_unread.clear();  // they belonged to the keys of the source before
}

bool key_pressed() {
  dos::check_end();
  if (!g_unread.empty()) return true;
  return g_source ? g_source->pressed() : terminal_pressed();
}

uint8_t read_key() {
  dos::check_end();
  if (!g_unread.empty()) {
    uint8_t k = g_unread.front();
    g_unread.pop_front();
    return k;
  }
  return g_source ? g_source->read() : terminal_read();
}

uint8_t shift_flags() { return g_source && g_source->shift_flags ? g_source->shift_flags() : 0; }

void unread_key(uint8_t k) { g_unread.push_front(k); }

int terminal_enter() {
  if (isatty(0)) {
    if (!terminal_ready()) return g_pending.empty() ? -1 : 0;
    while (terminal_pressed()) {
      uint8_t k = g_pending.front();
      g_pending.pop_front();
      if (k == 13) return 1;
    }
    return g_gone ? -1 : 0;
  }
  // Redirected input: a line ends the wait, as DOS reads a line.
  while (!g_input_end) {
    pollfd p{0, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r == 0) return 0;
    if (r < 0) return errno == EINTR ? 0 : (g_input_end = true, -1);
    if (p.revents & POLLNVAL) break;
    int c = dos::host::read_input_byte();
    if (c < 0) break;
    if (c == '\n') return 1;
  }
  g_input_end = true;
  return -1;
}

bool source_can_answer() { return g_source && g_source->can_answer && g_source->can_answer(); }

void take_close_requests() { g_close_as_input.store(true); }

bool close_requested() { return g_close.load(); }

bool take_close() {
  if (!g_close.exchange(false)) return false;
  if (g_source && g_source->close_taken) g_source->close_taken();
  return true;
}

void end_by_close() {
  if (g_source && g_source->ended_by_close) g_source->ended_by_close();
}

void close_arrived() {
  if (g_close_as_input.load()) {
    g_close.store(true);
    return;
  }
  // A program that takes no close requests ends: the close was its way out.
  if (g_source && g_source->close_taken) g_source->close_taken();
  if (g_source && g_source->ended_by_close) g_source->ended_by_close();
  dos::request_end(0);
}

void close_reset() {
  g_close.store(false);
  g_close_as_input.store(false);
}

}  // namespace kbd
