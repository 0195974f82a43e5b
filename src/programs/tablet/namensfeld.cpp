#include "programs/tablet/namensfeld.h"

#include "common/runtime.h"
#include "platform/dos/console.h"
#include "platform/graph/graph.h"
#include "programs/tablet/namen.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace namensfeld {

namespace {

constexpr uint8_t kChars = 33;

fenster::saved_area g_area;

}  // namespace

bool fragen(const std::string& vorgabe, std::string* name) {
  const int H = screen::row_height, u = graph::text_width("D");
  const int W = 45 * graph::text_width(" ");
  boxen::boxles(zevanort_box::kNameFrage, zevanort_box::kFile);
  const int n = boxen::box_text.count < 12 ? boxen::box_text.count : 12;
  const int16_t x1 = rt::trunc16((screen::max_x - W) / 2.0);
  const int16_t y1 = rt::trunc16((screen::max_y - (n + 6) * H) / 2.0);
  const int16_t x2 = static_cast<int16_t>(x1 + W), y2 = static_cast<int16_t>(y1 + (n + 7) * H);

  screen::maus_hide();
  fenster::save_area(g_area, 0, x1, y1, x2, y2);
  for (int i = 1; i <= n; ++i) fenster::box_lines[i] = boxen::box_text.lines[i];
  fenster::box3d(x1, y1, x2, y2, 0, static_cast<uint16_t>(H), static_cast<uint16_t>(H));
  for (int i = 1; i <= n; ++i) fenster::box_lines[i].clear();

  // The field, sunk into the box.
  const int th = graph::text_height("D"), fw = kChars * u;
  const int16_t fx = static_cast<int16_t>(x1 + (W - fw) / 2), fy = static_cast<int16_t>(y1 + (n + 2) * H);
  graph::set_color(8);
  graph::line(fx - 3, fy + th + 2, fx - 3, fy - 3);
  graph::line(fx - 3, fy - 3, fx + fw + 2, fy - 3);
  graph::set_color(15);
  graph::line(fx + fw + 2, fy - 3, fx + fw + 2, fy + th + 2);
  graph::line(fx + fw + 2, fy + th + 2, fx - 3, fy + th + 2);

  // The two buttons; a click into one ends the entry (hot rectangles 1, 2).
  const int16_t bw = static_cast<int16_t>(graph::text_width(" Abbrechen ") + 2 * u);
  const int16_t by = static_cast<int16_t>(y1 + (n + 4) * H), bh = static_cast<int16_t>(2 * H);
  buttons::buttons_reset();
  screen::hot_clear();
  const char* labels[3] = {"", "Speichern", "Abbrechen"};
  for (uint8_t i = 1; i <= 2; ++i) {
    int16_t bx = rt::trunc16(x1 + (W / 2.0 - bw) / 2.0 + (i - 1) * W / 2.0);
    buttons::button(i, 0, 0, 0, 0, bx, by, bw, bh, 0, labels[i], 0);
    screen::hot_rects[i] = {bx, bw, by, bh};
  }
  screen::maus_show();

  bool ok = false;
  std::string text = vorgabe;
  // The preset shows selected: the first key typed replaces it.
  bool selected = !vorgabe.empty();
  for (;;) {
    std::string result;
    screen::edit_line(text, fx, fy, kChars, 7, 0, 0, result, selected);
    selected = false;
    const uint8_t e = screen::exit_code;
    if (e == screen::kEsc || e == 102) break;
    if ((e == screen::kEnter || e == 101) && namen::erlaubt(result)) {
      *name = result;
      ok = true;
      break;
    }
    // A name the save dialog would refuse: the bell, and the field stays as
    // typed for correction (the box tells the rule).
    if (e == screen::kEnter || e == 101) con::bell();
    text = result;
  }
  screen::hot_clear();
  screen::maus_hide();
  fenster::restore_area(g_area, 1);
  screen::maus_show();
  return ok;
}

}  // namespace namensfeld
