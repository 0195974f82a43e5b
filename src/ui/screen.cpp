#include "ui/screen.h"

#include "common/runtime.h"
#include "platform/dos/cp437.h"
#include "platform/dos/vectors.h"
#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"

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
  graph_start();
  maus_reset();
  max_x = static_cast<int16_t>(graph::get_max_x());
  max_y = static_cast<int16_t>(graph::get_max_y());
  row_height = rt::round16(max_y / 30.0);
}

void maus_reset() {
  maus_hit_flag = false;
  no_maus = false;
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
  maus_buttons = r.bx;
  maus_moved = maus_x != old_x || maus_y != old_y;
}

void maus_hit(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t left) {
  bool button = (left == 1 && maus_buttons == 1) || (left == 0 && maus_buttons == 2);
  if (button && x < maus_x && maus_x < x + w && y < maus_y && maus_y < y + h) maus_hit_flag = true;
}

void hot_clear() {
  for (HotRect& r : hot_rects) r = HotRect{};
}

void text_panel(uint8_t mode, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t chars,
                int text_color, int fill_color, std::string_view text) {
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

void screen_reset() {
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
}

}  // namespace screen
