#include "ui/buttons.h"

#include "common/runtime.h"
#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "ui/screen.h"

namespace buttons {

bool button_redraw[51];
bool button_on[51];
uint8_t button_chosen = 0;
uint8_t button_focus = 0;

namespace {

using screen::key;

int rnd(double v) { return rt::round16(v); }
int trn(double v) { return rt::trunc16(v); }

// The two strokes of an arrow: the shaft and the head through (hx, hy).
void arrow(int x, int y, int w, int h, int head_y) {
  int sx = x + rnd(w / 2.0);
  graph::line(sx, y + rnd(3 * h / 4.0), sx, y + rnd(h / 4.0));
  graph::line(x + rnd(w * (1.0 / 3.0)), y + rnd(h / 2.0), sx, y + head_y);
  graph::line(sx, y + head_y, x + rnd(w * (2.0 / 3.0)), y + rnd(h / 2.0));
}

void draw_icon(uint8_t icon, int x, int y, int w, int h, int s, bool on) {
  switch (icon) {
    case kIconArrowUp:
    case kIconArrowDown: {
      int head = icon == kIconArrowUp ? rnd(h / 4.0) : rnd(3 * h / 4.0);
      arrow(x + s, y + s, w, h, head);
      arrow(x + s + 1, y + s, w, h, head);  // a two-pixel stroke
      break;
    }
    case kIconStroke:
      for (int d = 0; d <= 1; ++d)
        graph::line(x + s + trn(w / 4.0), y + s + trn(h / 4.0) + d, x + s + trn(3 * w / 4.0),
                    y + s + trn(3 * h / 4.0) + d);
      break;
    case kIconRing:
      graph::circle(x + s + trn(w / 2.0), y + s + trn(h / 2.0), trn(w / 4.0));
      graph::circle(x + s + trn(w / 2.0), y + s + trn(h / 2.0), trn(w / 4.0) + 1);
      break;
    case kIconRectangle:
      for (int d = 0; d <= 1; ++d)
        graph::rectangle(x + s + trn(w / 4.0) + d, y + s + trn(h * (1.0 / 3.0)) + d, x + s + trn(3 * w / 4.0) + d,
                         y + s + trn(h * (2.0 / 3.0)) + d);
      break;
    case kIconCheck:
      if (!on) break;
      graph::set_color(0);
      graph::set_line_thickness(graph::kThickWidth);
      graph::line(x + trn(w * (1.0 / 3.0)), y + trn(h / 2.0), x + trn(w / 2.0), y + trn(4 * h / 5.0));
      graph::line(x + trn(w / 2.0), y + trn(4 * h / 5.0), x + trn(4 * w / 5.0), y + trn(h / 5.0));
      graph::set_line_thickness(graph::kNormWidth);
      break;
    default:
      break;
  }
}

// The capital of a small umlaut in code page 437 (not 32 places on, as
// a to z are): "ö" chooses "Öffnen". 0 for any other character.
uint8_t lower_umlaut(uint8_t k) {
  switch (k) {
    case 132:
      return 142;  // ä Ä
    case 148:
      return 153;  // ö Ö
    case 129:
      return 154;  // ü Ü
    default:
      return 0;
  }
}

void mark_redraw(uint8_t n) {
  if (n >= 1 && n <= 50) button_redraw[n] = true;
}

// The button itself: raised, or pressed in (its content a pixel down and
// to the right), with its label and hot key mark or its icon.
void draw_face(int x, int y, int w, int h, bool on, uint8_t icon, std::string_view label, uint8_t hotkey_pos) {
  graph::set_fill_style_solid(7);
  graph::bar(x - 1, y - 1, x + w + 1, y + h + 1);
  graph::set_color(0);
  graph::rectangle(x, y, x + w, y + h);
  if (!on) bevel(x, y, w, h, 15, 0);
  const int s = on ? 1 : 0;
  graph::set_color(on ? 8 : 0);
  if (label.empty()) {
    draw_icon(icon, x, y, w, h, s, on);
    return;
  }
  int tx = rnd(x + w / 2.0 - graph::text_width(label) / 2.0);
  int ty = rnd(y + h / 2.0 - graph::text_height(label) / 2.0);
  graph::out_text_xy(tx + s, ty + s, label);
  if (hotkey_pos >= 1) {
    int hw = graph::text_width("H"), hh = graph::text_height("H");
    graph::line(tx + s + hw * (hotkey_pos - 1), ty + s + hh, tx + s + hw * hotkey_pos, ty + s + hh);
  }
}

// The other buttons of a radio group come up.
void release_others(uint8_t a, uint8_t first, uint8_t last) {
  for (int i = first; i <= last && i <= 50; ++i) {
    if (i != a && i >= 1 && button_on[i]) {
      button_on[i] = false;
      button_redraw[i] = true;
    }
  }
}

void hold_while_pressed(uint8_t a, uint8_t latching) {
  do {
    screen::maus_read();
    if (latching == 0 && button_on[a]) {
      button_on[a] = false;
      button_redraw[a] = true;
    }
  } while (screen::maus_buttons != 0);
}

}  // namespace

void bevel(int x, int y, int w, int h, int upper, int lower) {
  graph::set_color(upper);
  graph::line(x + 1, y + 1, x + 1, y + h - 1);
  graph::line(x + 1, y + 1, x + w - 1, y + 1);
  graph::set_color(lower);
  graph::line(x + w - 1, y + h - 1, x + w - 1, y + 2);
  graph::line(x + w - 1, y + h - 1, x + 2, y + h - 1);
}

void buttons_reset() {
  key = screen::kNoKey;
  button_focus = 0;
  button_chosen = 0;
  for (int i = 0; i <= 50; ++i) {
    button_redraw[i] = true;
    button_on[i] = false;
  }
}

void button(uint8_t a, uint8_t latching, uint8_t radio, uint8_t group_first, uint8_t group_last, int16_t x, int16_t y,
            int16_t w, int16_t h, uint8_t icon, std::string_view label, uint8_t hotkey_pos) {
  if (a < 1 || a > 50) return;
  bool by_mouse = screen::maus_buttons == 1 && x < screen::maus_x && screen::maus_x < x + w && y < screen::maus_y &&
                  screen::maus_y < y + h;
  bool pure = !by_mouse && button_redraw[a];  // a press comes first, also on a button due to be drawn
  bool by_hotkey = false;
  if (!label.empty() && hotkey_pos >= 1 && hotkey_pos <= label.size()) {
    uint8_t c = static_cast<uint8_t>(label[hotkey_pos - 1]);
    by_hotkey = key == c || key - 32 == c || lower_umlaut(key) == c;
  }
  bool by_enter = key == screen::kEnter && button_focus == a;
  if (!by_mouse && !pure && !by_hotkey && !by_enter) return;

  if (!pure) {
    button_chosen = a;
    if (button_focus != a) {
      mark_redraw(button_focus);
      button_focus = a;
    }
  }
  screen::maus_hide();
  if (!((radio == 1 && button_on[a]) || pure)) button_on[a] = !button_on[a];

  draw_face(x, y, w, h, button_on[a], icon, label, hotkey_pos);

  if (latching == 1 && radio == 1 && !pure) release_others(a, group_first, group_last);
  button_redraw[a] = false;

  // A push button stays down while the mouse button is held, and springs
  // back on the next pass. A button only drawn waits for nothing: a press
  // held meanwhile belongs to whatever the pointer is on.
  if (!pure) hold_while_pressed(a, latching);

  if (!pure && (by_hotkey || by_enter)) clk::delay_ms(200);  // let the pressed look be seen
  if (button_focus == a) {
    graph::set_color(4);
    graph::rectangle(x - 1, y - 1, x + w + 1, y + h + 1);
  }
  screen::maus_show();
  // A key is taken by the button it chose; a button that is only drawn
  // (the first pass of a screen, a focus frame moved) leaves it for the
  // buttons after it and the next pass.
  if (!pure) key = screen::kNoKey;
}

void button_keys(uint8_t sideways, uint8_t all_arrows, uint8_t /*spare*/, uint8_t first, uint8_t last) {
  auto forward = [&] {
    mark_redraw(button_focus);
    ++button_focus;
    if (button_focus > last || button_focus < first) button_focus = first;
    mark_redraw(button_focus);
  };
  auto back = [&] {
    mark_redraw(button_focus);
    if (button_focus <= first || button_focus > last) button_focus = last;
    else --button_focus;
    mark_redraw(button_focus);
  };
  // A key that moved the focus is taken here, since the buttons drawn
  // anew for it no longer take keys.
  if (key == screen::kTab) {
    forward();
    key = screen::kNoKey;
    return;
  }
  if (key != 0) return;
  if (screen::shift_tab_asked()) {
    back();
    return;
  }
  screen::take_scan_code();
  bool side = sideways == 1 || all_arrows == 1;
  bool upright = sideways == 0 || all_arrows == 1;
  bool moved = true;
  if (key == screen::kRight && side) forward();
  else if (key == screen::kDown && upright) forward();
  else if (key == screen::kLeft && side) back();
  else if (key == screen::kUp && upright) back();
  else moved = false;
  if (moved) key = screen::kNoKey;
}

}  // namespace buttons
