#include "ui/screen.h"

#include <algorithm>

#include "common/runtime.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/vectors.h"
#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "platform/input/keyboard.h"
#include "platform/video/video.h"

namespace screen {

int16_t max_x = 0, max_y = 0, row_height = 0;
std::string graph_message;
uint8_t key = kNoKey;
uint8_t exit_code = 0;
HotRect hot_rects[11];
bool no_maus = false;
int16_t maus_x = 0, maus_y = 0;
uint16_t maus_buttons = 0;
bool maus_moved = false;
bool maus_hit_flag = false;
int8_t maus_rad = 0;
uint8_t list_keys_list = 0;
int16_t list_top[3], list_cursor_row[3], list_over_top[3], list_over_end[3];
bool list_scrolled = false, list_moved = false;

namespace {

constexpr uint8_t kMouseInt = 0x33;

dos::Regs mouse_call(uint16_t function) {
  dos::Regs r;
  r.ax = function;
  dos::intr(kMouseInt, r);
  return r;
}

}  // namespace

void graph_start() {
  graph_message.clear();
  graph::init_graph();
  int r = graph::graph_result();
  if (r == graph::grOk) return;
  graph_message = graph::grapherror_msg(r);
  switch (r) {
    case graph::grNotDetected:
      graph_message = T("Kein graphikfähiger Adapter vorhanden.");
      break;
    case graph::grFileNotFound:
      graph_message = "Graphiktreiber-Datei nicht gefunden.";
      break;
    case graph::grInvalidDriver:
      graph_message = "Graphiktreiber-Datei defekt oder falsche Version.";
      break;
    case graph::grNoLoadMem:
    case graph::grNoScanMem:
    case graph::grNoFloodMem:
      graph_message = T("Nicht genug Platz im Hauptspeicher für den Graphiktreiber.");
      break;
    default:
      break;
  }
}

void screen_start() {
  // Every screen of the toolkit's programs takes the window's close request
  // as its own way out.
  kbd::take_close_requests();
  graph_start();
  maus_reset();
  max_x = static_cast<int16_t>(graph::get_max_x());
  max_y = static_cast<int16_t>(graph::get_max_y());
  row_height = rt::round16(max_y / 30.0);
}

namespace {
bool g_rad = false;  // the driver reports the wheel in BH
}  // namespace

void maus_reset() {
  maus_hit_flag = false;
  no_maus = false;
  g_rad = false;
  maus_rad = 0;
  dos::Regs r = mouse_call(0);
  if (r.ax != 0xFFFF) no_maus = true;
  if (no_maus) maus_buttons = 0;
}

void maus_show() {
  if (!no_maus) mouse_call(1);
}

void maus_hide() {
  if (!no_maus) mouse_call(2);
}

void maus_read() {
  if (no_maus) return;
  int16_t old_x = maus_x, old_y = maus_y;
  dos::Regs r = mouse_call(3);
  maus_x = static_cast<int16_t>(r.cx);
  maus_y = static_cast<int16_t>(r.dx);
  maus_buttons = g_rad ? r.bx & 0xFF : r.bx;
  maus_rad = g_rad ? static_cast<int8_t>(r.bx >> 8) : 0;
  maus_moved = maus_x != old_x || maus_y != old_y;
}

void maus_setzen(int16_t x, int16_t y) {
  if (no_maus) return;
  dos::Regs r;
  r.ax = 4;
  r.cx = static_cast<uint16_t>(x);
  r.dx = static_cast<uint16_t>(y);
  dos::intr(kMouseInt, r);
}

bool maus_rad_an() {
  if (no_maus) return false;
  dos::Regs r = mouse_call(0x11);
  g_rad = r.ax == 0x574D && (r.cx & 1);
  return g_rad;
}

void maus_hit(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t left) {
  bool button = (left == 1 && maus_buttons == 1) || (left == 0 && maus_buttons == 2);
  if (button && x < maus_x && maus_x < x + w && y < maus_y && maus_y < y + h) maus_hit_flag = true;
}

void hot_clear() {
  for (HotRect& r : hot_rects) r = HotRect{};
}

void text_panel(uint8_t mode, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t chars, int text_color, int fill_color,
                std::string_view text) {
  graph::set_fill_style_solid(fill_color);
  if (mode == 1) {
    graph::bar(x + 1, y + 1, x + w - 1, y + h - 1);
    graph::set_color(text_color);
    int tx = rt::trunc16(x + (w - graph::text_width(text)) / 2.0);
    int ty = rt::trunc16(y + (h - graph::text_height(text)) / 2.0);
    graph::out_text_xy(tx, ty, text);
  } else if (mode == 0) {
    int th = graph::text_height(text);
    int ty = rt::trunc16(y + (h - th) / 2.0);
    graph::bar(x, ty, x + graph::text_width("D") * chars, ty + th);
    graph::set_color(text_color);
    graph::out_text_xy(x, ty, text);
  }
}

void poll_key() {
  if (kbd::key_pressed()) key = kbd::read_key();
}

void take_scan_code() {
  if (key == 0) key = kbd::read_key();
}

void (*help_show)() = nullptr;

namespace {

// Whether key 0 is followed by the scan code `scan`; takes both then, and
// leaves any other scan code waiting.
bool extended_is(uint8_t scan) {
  if (key != 0 || !kbd::key_pressed()) return false;
  const uint8_t s = kbd::read_key();
  if (s == scan) {
    key = kNoKey;
    return true;
  }
  kbd::unread_key(s);
  return false;
}

}  // namespace

bool help_asked(bool in_field) {
  if (!in_field && (key == 'H' || key == 'h')) {
    key = kNoKey;
    return true;
  }
  return extended_is(kF1);
}

bool shift_tab_asked() { return extended_is(kShiftTab); }

namespace {

bool ends_entry(uint8_t k) { return k == kEsc || k == kTab || k == kEnter; }

// The state of one edit_line call: the text, the cursor column c in the
// window (1 to chars) and the characters o hidden at the left; selected
// while the whole text is a preset that the first printable key replaces.
struct Field {
  std::string text;
  int c = 1, o = 0;
  int chars = 1;
  bool keep_length = false;
  bool selected = false;
  bool redraw = true;
};

// A selected text goes as a whole.
void drop_selected(Field& f) {
  f.text.clear();
  f.c = 1;
  f.o = 0;
  f.selected = false;
  f.redraw = true;
}

void field_extended(Field& f, uint8_t scan) {
  const int L = static_cast<int>(f.text.size());
  const bool deselected = f.selected;
  if (f.selected) {
    switch (scan) {
      case kDel:
        drop_selected(f);
        return;
      case kRight:
      case kLeft:
      case kHome:
      case kEnd:
        f.selected = false;  // the text stays and is edited from here on
        break;
      default:
        return;
    }
  }
  f.redraw = true;
  switch (scan) {
    case kRight:
      if (f.o + f.c < L + 1) {
        if (1 < f.c && f.c < f.chars && !deselected) f.redraw = false;  // only the cursor moves
        if (f.c == f.chars) ++f.o;
        if (f.c < f.chars) ++f.c;
      }
      break;
    case kLeft:
      if (1 < f.c && f.c < f.chars && !deselected) f.redraw = false;
      if (f.c == 1 && f.o > 0) --f.o;
      if (f.c > 1) --f.c;
      break;
    case kDel:
      if (L >= f.o + f.c) f.text.erase(static_cast<size_t>(f.o + f.c - 1), 1);
      else con::bell();
      break;
    case kHome:
      f.c = 1;
      f.o = 0;
      break;
    case kEnd:
      if (L >= f.chars) {
        f.c = f.chars;
        f.o = L + 1 - f.chars;
      } else {
        // The whole text fits: show it from its start, also after a
        // deletion shortened a scrolled text.
        f.c = L + 1;
        f.o = 0;
      }
      break;
    default:
      f.redraw = false;
      break;
  }
}

void erase_at(std::string& text, int pos) {  // pos counts from 1
  if (pos >= 1 && pos <= static_cast<int>(text.size())) text.erase(static_cast<size_t>(pos - 1), 1);
}

void field_key(Field& f, uint8_t k) {
  const bool printable = k >= 32 && k <= 254;
  if (f.selected && (k == kBackspace || printable)) {
    drop_selected(f);
    if (k == kBackspace) return;
  }
  const int L = static_cast<int>(f.text.size());
  if (k == kBackspace) {
    if (L > f.chars) {
      if (f.c > 1) {
        --f.c;
        erase_at(f.text, f.o + f.c);
      } else if (f.o > 0) {
        erase_at(f.text, f.o);
        --f.o;
      } else {
        con::bell();
      }
    } else if (f.o > 0) {
      f.c = f.o + f.c - 1;
      f.o = 0;
      erase_at(f.text, f.c);
    } else if (f.c >= 2) {
      --f.c;
      erase_at(f.text, f.c);
    } else {
      con::bell();
    }
    f.redraw = true;
  } else if (printable) {
    if ((f.keep_length && L >= f.chars - 1) || L >= static_cast<int>(kMaxText)) {
      con::bell();
      return;
    }
    // At the cursor, then the cursor moves on; in the last column the view
    // scrolls instead.
    size_t pos = std::min(static_cast<size_t>(f.o + f.c - 1), f.text.size());
    f.text.insert(pos, 1, static_cast<char>(k));
    if (f.c == f.chars) ++f.o;
    else ++f.c;
    f.redraw = true;
  }
}

// Where an edit_line field stands on the screen, and how it is drawn.
struct FieldView {
  int16_t x, y;
  int text_color, fill_color;
  int cell, cursor_y, th;
  uint8_t panel_chars;
  bool cursor_on = false;

  FieldView(int16_t x_, int16_t y_, int chars, int text, int fill)
      : x(x_),
        y(y_),
        text_color(text),
        fill_color(fill),
        cell(graph::text_width("P")),
        cursor_y(y_ + graph::text_height("P")),
        th(graph::text_height("P")),
        panel_chars(static_cast<uint8_t>(std::min(chars, 255))) {}

  static std::string visible(const Field& f) {
    return static_cast<size_t>(f.o) < f.text.size() ? f.text.substr(f.o, f.chars) : "";
  }

  void cursor(const Field& f, bool on) {
    const int cx1 = x + cell * (f.c - 1), cx2 = x + cell * f.c;
    graph::set_color(on ? text_color : fill_color);
    graph::line(cx1, cursor_y, cx2, cursor_y);
    cursor_on = on;
  }

  // The text as it stands, with the cursor or without.
  void draw(Field& f, bool with_cursor = true) {
    const std::string shown = visible(f);
    maus_hide();
    text_panel(0, x, y, 0, static_cast<int16_t>(th), panel_chars, text_color, fill_color, f.selected ? "" : shown);
    if (f.selected)
      text_panel(0, x, y, 0, static_cast<int16_t>(th), static_cast<uint8_t>(shown.size()), kSelectedText, kSelectedFill,
                 shown);
    if (with_cursor) cursor(f, true);
    maus_show();
    f.redraw = false;
  }
};

// Takes the key that waits; true when it ends the entry (exit_code set).
bool take_key(Field& f, FieldView& v) {
  key = kbd::read_key();
  if (ends_entry(key)) {
    exit_code = key;
    return true;
  }
  if (v.cursor_on) v.cursor(f, false);
  if (key == 0) {
    key = kbd::read_key();
    if (key == kF1 && help_show) {
      help_show();
      f.redraw = true;
    } else {
      field_extended(f, key);
    }
  } else {
    field_key(f, key);
  }
  key = kNoKey;
  if (!f.redraw) v.cursor(f, true);
  return false;
}

// The hot rectangle a left press lies strictly inside, the last of them
// (0: none). Each is tested on its own, so a flag left standing from
// elsewhere is no hit.
int hot_hit() {
  int hit = 0;
  for (int i = 1; i <= 10; ++i) {
    const HotRect& r = hot_rects[i];
    maus_hit_flag = false;
    maus_hit(r.x, r.y, r.w, r.h, 1);
    if (maus_hit_flag) hit = i;
  }
  maus_hit_flag = false;
  return hit;
}

}  // namespace

void edit_line(std::string initial, int16_t x, int16_t y, int16_t chars, int fill_color, int text_color,
               uint8_t keep_length, std::string& result, bool selected) {
  key = kNoKey;
  exit_code = 0;
  Field f;
  f.text = initial;
  f.chars = std::max<int>(chars, 1);
  f.keep_length = keep_length == 1;
  f.selected = selected && !initial.empty();
  result.clear();
  maus_buttons = 0;
  FieldView v(x, y, f.chars, text_color, fill_color);
  uint64_t phase = clk::now_ms();

  // Each step draws what changed, then takes a key when one waits, else
  // looks at the mouse and lets the cursor blink. A key or a click that
  // ends the entry ends it in the step that reads it.
  for (;;) {
    if (f.redraw) {
      v.draw(f);
      phase = clk::now_ms();
    }
    if (kbd::key_pressed()) {
      if (take_key(f, v)) break;
      if (!f.redraw) phase = clk::now_ms();
      continue;
    }
    maus_read();
    if (int hit = hot_hit()) {
      exit_code = static_cast<uint8_t>(kExitHot + hit);
      break;
    }
    // A close request of the window leaves the field as Esc does.
    if (kbd::take_close()) {
      exit_code = kEsc;
      break;
    }
    // A held button is polled without a wait.
    if (maus_buttons == 0) clk::delay_ms(kEditStepMs);
    if (clk::now_ms() - phase >= kBlinkMs) {
      v.cursor(f, !v.cursor_on);
      phase = clk::now_ms();
    }
  }
  if (v.cursor_on) v.cursor(f, false);
  if (f.selected) {  // no longer selected once the field is left
    f.selected = false;
    v.draw(f, false);
  }
  key = kNoKey;
  maus_hit_flag = false;
  maus_buttons = 0;
  result = exit_code == kEsc ? initial : f.text;
}

void list_reset() {
  uint8_t L = list_keys_list;
  if (L > 2) return;
  list_over_top[L] = list_over_end[L] = 0;
  list_scrolled = true;
  list_moved = false;
  list_top[L] = 0;
  list_cursor_row[L] = 1;
}

void list_keys(int16_t rows, int16_t page_step, int16_t total) {
  uint8_t L = list_keys_list;
  if (L > 2) return;
  rows = std::min(rows, total);
  if (rows <= 0) rows = 1;
  if (key != kUp && key != kPgUp && key != kDown && key != kPgDn) return;
  int16_t& top = list_top[L];
  int16_t& cursor = list_cursor_row[L];
  list_over_top[L] = list_over_end[L] = 0;
  list_scrolled = false;
  list_moved = true;
  if (key == kDown || key == kPgDn) {
    cursor = static_cast<int16_t>(cursor + (key == kDown ? 1 : page_step));
    if (cursor > rows) {
      top = static_cast<int16_t>(top + cursor - rows);
      cursor = rows;
      list_scrolled = true;
    }
  } else {
    cursor = static_cast<int16_t>(cursor - (key == kUp ? 1 : page_step));
    if (cursor <= 0) {
      top = static_cast<int16_t>(top + cursor - 1);
      cursor = 1;
      list_scrolled = true;
    }
  }
  if (top + rows > total) {
    list_over_end[L] = static_cast<int16_t>(top + rows - total);
    top = static_cast<int16_t>(total - rows);
  }
  if (top < 0) {
    list_over_top[L] = static_cast<int16_t>(-top);
    top = 0;
  }
}

void screen_reset() {
  list_keys_list = 0;
  for (int i = 0; i < 3; ++i) list_top[i] = list_cursor_row[i] = list_over_top[i] = list_over_end[i] = 0;
  list_scrolled = list_moved = false;
  max_x = max_y = row_height = 0;
  graph_message.clear();
  key = kNoKey;
  exit_code = 0;
  hot_clear();
  no_maus = false;
  maus_x = maus_y = 0;
  maus_buttons = 0;
  maus_moved = false;
  maus_hit_flag = false;
  help_show = nullptr;
  maus_rad = 0;
  g_rad = false;
}

}  // namespace screen
