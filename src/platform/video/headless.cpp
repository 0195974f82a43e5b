// The headless backend: no window. Keys and the mouse come from the script
// named by ZEVANORT_SCRIPT, one command a line:
//   key NAME | type TEXT | move X Y | press left|right|middle (or several) |
//   release | click X Y | wheel N | hold shift|ctrl|alt (or several)|none |
//   wait MS | shot FILE.png | close (the window's close button)
// wheel N turns the mouse wheel by N notches, up (away from the user) for a
// positive N, down for a negative one. hold keeps the shift keys named held
// (as INT 16h reports them) until the next hold; "hold none" lets them go.
// Commands are taken as the program polls: a key or mouse poll takes the next
// command once the input of the previous one has been consumed (the keys
// read, a mouse change seen by driver function 3). A line that is not right
// (an unknown command or key, words beyond what the command takes, a point
// off the screen, a byte-order mark) is refused whole with a message on
// standard error that names it. While graphics are on, a wait for Enter
// takes the keys of the script (Enter ends it). Time is virtual: a delay
// costs nothing, a poll that finds nothing costs one millisecond. A program
// still waiting for input a virtual minute after the script ran out is ended
// with exit code 124.
//
// ZEVANORT_SCRIPT may also name a folder: each program then reads the script
// <folder>/<program>.txt, its host name in lower case (nuvrak.txt,
// oeffnen.txt, ...), so that one scripted run drives the launcher's whole
// chain; a program without a script of its own gets no input.
#include <errno.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/graph/graph.h"
#include "platform/input/clocksource.h"
#include "platform/input/keyboard.h"
#include "platform/input/keysource.h"
#include "platform/input/mouse.h"
#include "platform/input/mousesource.h"
#include "platform/video/backends.h"

namespace video {
namespace {

constexpr uint64_t kGiveUpMs = 60000;
// The exit code of a run given up, as timeout(1) ends one.
constexpr int kGaveUpExit = 124;

struct Headless {
  bool loaded = false;
  std::string base_dir;  // relative shot names start here
  std::vector<std::string> lines;
  size_t next = 0;
  std::deque<uint8_t> keys;
  int mx = 0, my = 0, buttons = 0;
  int wheel = 0;              // notches not reported yet, negative up (the driver's sign)
  uint8_t shifts = 0;         // the shift keys held (kbd::kLeftShift, ...)
  bool mouse_unseen = false;  // a mouse change function 3 has not reported yet
  int click = 0;              // 1: click pressed, not seen; 2: seen, release next poll
  uint64_t now = 0, wait_until = 0;
  bool exhausted = false;
  uint64_t exhausted_at = 0;
  uint64_t pending_since = 0;  // when the input not yet consumed was given
  bool close_given = false;    // a close request no screen has taken yet
} h;

void complain(size_t line, const std::string& what) {
  std::fprintf(stderr, "ZEVANORT_SCRIPT Zeile %zu: %s\n", line, what.c_str());
}

bool input_pending();

// A run that cannot go on ends: the program waits for input the script no
// longer has, or the script's input lies unread (the program waits for the
// mouse while a key is due, say) for a virtual minute.
void give_up_if_idle() {
  const char* why = nullptr;
  if (h.exhausted && h.now - h.exhausted_at >= kGiveUpMs)
    why = "Das Eingabeskript ist zu Ende, und das Programm wartet seit einer Minute (virtuelle Zeit) auf Eingabe.";
  else if (!h.exhausted && input_pending() && h.now - h.pending_since >= kGiveUpMs)
    why = "Das Programm liest die Eingabe des Skripts seit einer Minute (virtuelle Zeit) nicht.";
  if (!why) return;
  if (h.next > 0 && h.next <= h.lines.size())
    std::fprintf(stderr, "%s (zuletzt Zeile %zu: %s)\n", why, h.next, h.lines[h.next - 1].c_str());
  else std::fprintf(stderr, "%s\n", why);
  std::fflush(stderr);
  dos::halt(kGaveUpExit);
}

void idle_tick() {
  ++h.now;
  give_up_if_idle();
}

bool parse_int(const std::string& s, int* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (*end || n < -100000 || n > 100000) return false;
  *v = static_cast<int>(n);
  return true;
}

void set_pointer(int x, int y) {
  h.mx = x < 0 ? 0 : x >= graph::screen_width() ? graph::screen_width() - 1 : x;
  h.my = y < 0 ? 0 : y >= graph::screen_height() ? graph::screen_height() - 1 : y;
}

bool key_by_name(const std::string& name, std::vector<uint8_t>* out) {
  static const struct {
    const char* name;
    uint8_t a, b;
  } kNames[] = {{"Enter", 13, 0},          {"Esc", 27, 0},          {"Tab", 9, 0},
                {"Backspace", 8, 0},       {"Space", 32, 0},        {"CtrlC", 3, 0},
                {"Up", 0, kbd::kUp},       {"Down", 0, kbd::kDown}, {"Left", 0, kbd::kLeft},
                {"Right", 0, kbd::kRight}, {"PgUp", 0, kbd::kPgUp}, {"PgDn", 0, kbd::kPgDn},
                {"Home", 0, kbd::kHome},   {"End", 0, kbd::kEnd},   {"Del", 0, kbd::kDel},
                {"Ins", 0, kbd::kIns},     {"F1", 0, kbd::kF1},     {"F11", 0, kbd::kF11},
                {"F12", 0, kbd::kF12},     {"ShiftTab", 0, 15}};
  for (auto& k : kNames) {
    if (strcasecmp(name.c_str(), k.name) == 0) {
      out->push_back(k.a);
      if (k.a == 0) out->push_back(k.b);
      return true;
    }
  }
  // F1 to F10: scan codes 59 to 68.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    if (parse_int(name.substr(1), &n) && n >= 1 && n <= 10 && name.size() <= 3 && name[1] != '0' && name[1] != '+' &&
        name[1] != '-') {
      out->push_back(0);
      out->push_back(static_cast<uint8_t>(kbd::kF1 + n - 1));
      return true;
    }
  }
  bool lossless = true;
  std::string c = cp437::from_utf8(name, &lossless);
  if (c.size() != 1 || !lossless) return false;
  out->push_back(static_cast<uint8_t>(c[0]));
  return true;
}

// A script line taken apart: the command, the rest of the line after it,
// and the words of the rest.
struct Line {
  size_t no = 0;
  std::string cmd, rest;
  std::vector<std::string> words;
};

// Splits a line that is neither blank nor a comment; false for those.
bool split_line(size_t no, const std::string& line, Line* l) {
  size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos || line[a] == '#') return false;
  size_t sp = line.find(' ', a);
  l->no = no;
  l->cmd = line.substr(a, sp == std::string::npos ? std::string::npos : sp - a);
  l->rest = sp == std::string::npos ? "" : line.substr(sp + 1);
  for (size_t p = 0; p < l->rest.size();) {
    size_t q = l->rest.find_first_not_of(' ', p);
    if (q == std::string::npos) break;
    size_t e = l->rest.find(' ', q);
    l->words.push_back(l->rest.substr(q, e == std::string::npos ? std::string::npos : e - q));
    p = e == std::string::npos ? l->rest.size() : e;
  }
  return true;
}

// True (with a message) when the line has more words than its command takes.
bool too_many(const Line& l, size_t allowed, const char* what) {
  if (l.words.size() <= allowed) return false;
  complain(l.no, l.cmd + " nimmt " + what + ", nicht \"" + l.rest + "\"");
  return true;
}

// A coordinate pair of a move or click: two whole numbers on the screen.
bool parse_point(const Line& l, int* x, int* y) {
  if (l.words.size() != 2 || !parse_int(l.words[0], x) || !parse_int(l.words[1], y)) {
    complain(l.no, l.cmd + " braucht zwei Zahlen");
    return false;
  }
  const int w = graph::screen_width(), hh = graph::screen_height();
  if (*x < 0 || *y < 0 || *x >= w || *y >= hh) {
    complain(l.no, l.cmd + " " + l.words[0] + " " + l.words[1] + " liegt außerhalb des Bildschirms (x 0 bis " +
                       std::to_string(w - 1) + ", y 0 bis " + std::to_string(hh - 1) + ")");
    return false;
  }
  return true;
}

// The commands. Each answers whether it gave input that must be consumed
// before the next line is taken.

bool cmd_key(const Line& l) {
  std::vector<uint8_t> k;
  // "key  " (a blank) names the space bar.
  bool blank = l.words.empty() && !l.rest.empty();
  if (!blank && too_many(l, 1, "genau eine Taste")) return false;
  std::string name = blank ? " " : l.words.empty() ? "" : l.words[0];
  if (!key_by_name(name, &k)) {
    complain(l.no, "unbekannte Taste \"" + l.rest + "\"");
    return false;
  }
  h.keys.insert(h.keys.end(), k.begin(), k.end());
  return true;
}

bool cmd_type(const Line& l) {
  std::string t = cp437::from_utf8(l.rest);
  h.keys.insert(h.keys.end(), t.begin(), t.end());
  return !t.empty();
}

bool cmd_move(const Line& l) {
  int x = 0, y = 0;
  if (!parse_point(l, &x, &y)) return false;
  set_pointer(x, y);
  h.mouse_unseen = true;
  return true;
}

// A move with the left button pressed; the release follows by itself.
bool cmd_click(const Line& l) {
  int x = 0, y = 0;
  if (!parse_point(l, &x, &y)) return false;
  set_pointer(x, y);
  h.buttons |= 1;
  h.click = 1;
  h.mouse_unseen = true;
  return true;
}

// "press left right" holds both buttons from the same moment on.
bool cmd_press(const Line& l) {
  int bit = 0;
  bool twice = false;
  for (auto& w : l.words) {
    const int b = w == "left" ? 1 : w == "right" ? 2 : w == "middle" ? 4 : 8;
    twice |= (bit & b) != 0;
    bit |= b;
  }
  if (bit == 0 || bit & 8 || twice) {
    complain(l.no, "press braucht left, right, middle oder mehrere davon, nicht \"" + l.rest + "\"");
    return false;
  }
  h.buttons |= bit;
  h.mouse_unseen = true;
  return true;
}

bool cmd_release(const Line& l) {
  if (too_many(l, 0, "nichts weiter")) return false;
  h.buttons = 0;
  h.click = 0;
  h.mouse_unseen = true;
  return true;
}

// The wheel, given to the program at its next mouse read.
bool cmd_wheel(const Line& l) {
  int n = 0;
  if (l.words.size() != 1 || !parse_int(l.words[0], &n) || n == 0 || n < -1000 || n > 1000) {
    complain(l.no, "wheel braucht eine Zahl von Rasten (1 bis 1000 nach oben, -1 bis -1000 nach unten), nicht \"" +
                       l.rest + "\"");
    return false;
  }
  h.wheel -= n;  // the driver counts a turn up as negative
  h.mouse_unseen = true;
  return true;
}

// The shift keys held from now on; they are no input to be consumed.
bool cmd_hold(const Line& l) {
  uint8_t flags = 0;
  bool none = false, bad = l.words.empty();
  for (auto& w : l.words) {
    if (w == "shift") flags |= kbd::kLeftShift;
    else if (w == "ctrl") flags |= kbd::kCtrl;
    else if (w == "alt") flags |= kbd::kAlt;
    else if (w == "none") none = true;
    else bad = true;
  }
  if (bad || (none && l.words.size() > 1)) {
    complain(l.no, "hold braucht shift, ctrl, alt (oder mehrere) oder none, nicht \"" + l.rest + "\"");
    return false;
  }
  h.shifts = flags;
  return false;
}

bool cmd_wait(const Line& l) {
  int ms = 0;
  if (l.words.size() != 1 || !parse_int(l.words[0], &ms) || ms < 0) {
    complain(l.no, "wait braucht eine Zahl von Millisekunden, nicht \"" + l.rest + "\"");
    return false;
  }
  h.wait_until = h.now + static_cast<uint64_t>(ms);
  return false;
}

// The window's close request, as the close button of its frame gives it;
// it waits until a screen takes it.
bool cmd_close(const Line& l) {
  if (too_many(l, 0, "nichts weiter")) return false;
  h.close_given = true;
  kbd::close_arrived();
  return true;
}

bool cmd_shot(const Line& l) {
  if (l.words.empty()) {
    complain(l.no, "shot braucht einen Dateinamen");
    return false;
  }
  if (too_many(l, 1, "einen Dateinamen ohne Leerzeichen")) return false;
  std::string path = l.words[0][0] == '/' ? l.words[0] : h.base_dir + "/" + l.words[0];
  if (!write_png(path)) complain(l.no, "Bildschirmfoto " + path + " nicht geschrieben");
  return false;
}

const struct {
  const char* name;
  bool (*run)(const Line&);
} kCommands[] = {{"key", cmd_key},     {"type", cmd_type},       {"move", cmd_move}, {"click", cmd_click},
                 {"press", cmd_press}, {"release", cmd_release}, {"wait", cmd_wait}, {"shot", cmd_shot},
                 {"close", cmd_close}, {"wheel", cmd_wheel},     {"hold", cmd_hold}};

// Runs one script line; answers whether it gave input that must be consumed
// before the next line is taken. A line that is not right is refused whole,
// with a message naming it.
bool run_line(size_t no, const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    complain(no, "beginnt mit einer Byte-Order-Markierung (BOM); bitte das Skript ohne BOM speichern");
    return false;
  }
  Line l;
  if (!split_line(no, line, &l)) return false;
  for (const auto& c : kCommands)
    if (l.cmd == c.name) return c.run(l);
  complain(no, "unbekannter Befehl \"" + l.cmd + "\"");
  return false;
}

bool input_pending() {
  // Nobody can see the mouse without a driver: its commands pass at once.
  if (h.mouse_unseen && !mouse::installed()) h.mouse_unseen = false;
  if (h.close_given && !kbd::close_requested()) h.close_given = false;
  return !h.keys.empty() || h.mouse_unseen || h.close_given;
}

void take_commands() {
  while (!input_pending() && h.now >= h.wait_until) {
    if (h.next >= h.lines.size()) {
      if (!h.exhausted) {
        h.exhausted = true;
        h.exhausted_at = h.now;
      }
      return;
    }
    size_t no = h.next + 1;
    if (run_line(no, h.lines[h.next++])) h.pending_since = h.now;
  }
}

// The release of a click comes with the first poll after its press was seen.
void release_click_if_due() {
  if (h.click == 2) {
    h.buttons &= ~1;
    h.click = 0;
    h.mouse_unseen = true;
    h.pending_since = h.now;
  }
}

bool key_pressed() {
  release_click_if_due();
  take_commands();
  if (!h.keys.empty()) return true;
  idle_tick();
  return false;
}

// A program that waits for a key sees no mouse: a pending mouse change is
// lost, as it would be under DOS.
uint8_t read_key() {
  for (;;) {
    if (h.click) {
      h.buttons &= ~1;
      h.click = 0;
    }
    h.mouse_unseen = false;
    take_commands();
    if (!h.keys.empty()) {
      uint8_t k = h.keys.front();
      h.keys.pop_front();
      return k;
    }
    idle_tick();
  }
}

void mouse_read(int* x, int* y, int* b) {
  release_click_if_due();
  take_commands();
  *x = h.mx;
  *y = h.my;
  *b = h.buttons;
  if (h.mouse_unseen) {
    h.mouse_unseen = false;
    if (h.click == 1) h.click = 2;
  } else {
    idle_tick();
  }
}

void mouse_reset() { set_pointer(graph::screen_width() / 2, graph::screen_height() / 2); }

// Function 4 moves the virtual pointer; that is no input of the script.
void mouse_set_position(int x, int y) { set_pointer(x, y); }

int mouse_take_wheel() {
  int n = h.wheel;
  h.wheel = 0;
  return n;
}

uint8_t shift_flags() { return h.shifts; }

uint64_t now_ms() { return h.now; }

void delay_ms(uint32_t ms) {
  h.now += ms;
  give_up_if_idle();
}

// The day starts at noon in virtual time, so screens and names come out the
// same on every run.
uint32_t time_of_day_ms() { return static_cast<uint32_t>((12u * 3600u * 1000u + h.now) % (24u * 3600u * 1000u)); }

// Keys can still come while the script has lines left.
bool can_answer() {
  take_commands();
  return !h.keys.empty() || !h.exhausted;
}

const kbd::KeySource kKeys{
    .pressed = key_pressed, .read = read_key, .can_answer = can_answer, .shift_flags = shift_flags};
const mouse::MouseSource kMouse{mouse_read, mouse_reset, nullptr, mouse_set_position, mouse_take_wheel};
const clk::ClockSource kClock{now_ms, delay_ms, time_of_day_ms};

void load_script() {
  char cwd[4096];
  h.base_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  const char* setting = std::getenv("ZEVANORT_SCRIPT");
  if (!setting || !*setting) return;
  std::string path = setting;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string prog = program_invocation_short_name;
    for (char& c : prog) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    path += (path.back() == '/' ? "" : "/") + prog + ".txt";
    if (::stat(path.c_str(), &st) != 0) return;  // no script of its own: no input
  }
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "ZEVANORT_SCRIPT %s kann nicht gelesen werden\n", path.c_str());
    return;
  }
  for (std::string line; std::getline(in, line);) h.lines.push_back(line);
}

}  // namespace

bool headless_open() {
  if (!h.loaded) {
    h.loaded = true;
    load_script();
  }
  kbd::set_key_source(&kKeys);
  mouse::set_mouse_source(&kMouse);
  clk::set_clock_source(&kClock);
  return true;
}

void headless_close() {}

void headless_reset() { h = Headless{}; }

}  // namespace video
