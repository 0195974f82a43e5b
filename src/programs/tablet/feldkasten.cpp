/*
 * Draws a question box on the screen and takes it away again. Call oeffnen first, then feld_rahmen
 * for the fields and zwei_knoepfe for the buttons, and schliessen last with the same area. The
 * mouse pointer is hidden from oeffnen until zwei_knoepfe shows it, so the fields belong between
 * the two.
 */
#include "programs/tablet/feldkasten.h"

#include "common/runtime.h"
#include "platform/graph/graph.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/screen.h"

namespace feldkasten {

Kasten oeffnen(fenster::saved_area& area, const char* box, int W, int zeilen) {
  const int H = screen::row_height;
  Kasten k;
  k.W = W;
  boxen::boxles(box, zevanort_box::kFile);
  k.n = boxen::box_text.count < 12 ? boxen::box_text.count : 12;
  k.x1 = rt::trunc16((screen::max_x - W) / 2.0);
  k.y1 = rt::trunc16((screen::max_y - (k.n + zeilen) * H) / 2.0);
  k.x2 = static_cast<int16_t>(k.x1 + W);
  k.y2 = static_cast<int16_t>(k.y1 + (k.n + zeilen + 1) * H);

  // Hidden before the save, so that the pointer does not become part of the picture put back
  // later.
  screen::maus_hide();
  fenster::save_area(area, 0, k.x1, k.y1, k.x2, k.y2);
  for (int i = 1; i <= k.n; ++i) fenster::box_lines[i] = boxen::box_text.lines[i];
  fenster::box3d(k.x1, k.y1, k.x2, k.y2, 0, static_cast<uint16_t>(H), static_cast<uint16_t>(H));
  // fenster::box_lines is shared, so the lines lent to box3d are cleared again.
  for (int i = 1; i <= k.n; ++i) fenster::box_lines[i].clear();
  return k;
}

void feld_rahmen(int16_t fx, int16_t fy, int fw) {
  const int th = graph::text_height("D");
  graph::set_color(8);
  graph::line(fx - 3, fy + th + 2, fx - 3, fy - 3);
  graph::line(fx - 3, fy - 3, fx + fw + 2, fy - 3);
  graph::set_color(15);
  graph::line(fx + fw + 2, fy - 3, fx + fw + 2, fy + th + 2);
  graph::line(fx + fw + 2, fy + th + 2, fx - 3, fy + th + 2);
}

void zwei_knoepfe(const Kasten& k, int16_t y, const char* erster) {
  const int16_t bw = static_cast<int16_t>(graph::text_width(" Abbrechen ") + 2 * graph::text_width("D"));
  const int16_t bh = static_cast<int16_t>(2 * screen::row_height);
  buttons::buttons_reset();
  const char* labels[3] = {"", erster, "Abbrechen"};
  for (uint8_t i = 1; i <= 2; ++i) {
    // With W = 400 and bw = 100 the buttons start 50 and 250 pixels from x1.
    int16_t bx = rt::trunc16(k.x1 + (k.W / 2.0 - bw) / 2.0 + (i - 1) * k.W / 2.0);
    buttons::button(i, 0, 0, 0, 0, bx, y, bw, bh, 0, labels[i], 0);
    screen::hot_rects[i] = {bx, bw, y, bh};
  }
  screen::maus_show();
}

void schliessen(fenster::saved_area& area) {
  screen::hot_clear();
  screen::maus_hide();
  fenster::restore_area(area, 1);
  screen::maus_show();
}

}  // namespace feldkasten
