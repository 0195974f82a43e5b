/*
 * Draws a message box in the middle of the screen and in it a bar of equal fields. Each call works
 * everything out afresh from its arguments; the text goes to the box through the shared box_lines.
 */
#include "programs/zevanort/fortschritt.h"

#include <string>

#include "common/runtime.h"
#include "platform/graph/graph.h"
#include "ui/fenster.h"

namespace fortschritt {

void zeigen(int done, int total, std::string_view running) {
  const int max_x = graph::get_max_x(), max_y = graph::get_max_y();
  const int H = rt::round16(max_y / 30.0), u = graph::text_width("D");
  // Also keeps the division by total below from meeting zero.
  if (total <= 0 || H <= 0) return;
  const int w = 40 * u, x1 = (max_x - w) / 2, x2 = x1 + w;
  const int y1 = (max_y - 8 * H) / 2, y2 = y1 + 8 * H;
  fenster::box_lines[1] = "Einen Moment bitte ...";
  fenster::box_lines[3] = running.empty() ? std::string("Fertig.")
                                          : "Umwandeln in " + std::string(running) + " (" + std::to_string(done + 1) +
                                                " von " + std::to_string(total) + ")";
  fenster::box3d(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
                 0, static_cast<uint16_t>(H), static_cast<uint16_t>(H));
  // The lines are shared, so they are emptied again lest a later box show them.
  fenster::box_lines[1].clear();
  fenster::box_lines[3].clear();

  // The bar: sunken, one field for each converter, those done in blue, the
  // one running dark grey.
  const int bx1 = x1 + 3 * u, bx2 = x2 - 3 * u, by1 = y1 + 5 * H, by2 = by1 + H + H / 2;
  graph::set_fill_style_solid(15);
  graph::bar(bx1, by1, bx2, by2);
  graph::set_color(8);
  graph::line(bx1, by2, bx1, by1);
  graph::line(bx1, by1, bx2, by1);
  graph::set_color(15);
  graph::line(bx2, by1, bx2, by2);
  graph::line(bx2, by2, bx1, by2);
  // Kept fractional so that rounding does not add up: 272 pixels between the edges and 4
  // converters give 67.5, so field 0 covers bx1 + 2 to bx1 + 67 and field 1 starts at bx1 + 69,
  // one column free between.
  const double field = (bx2 - bx1 - 2) / static_cast<double>(total);
  for (int i = 0; i < total; ++i) {
    const int fx1 = rt::trunc16(bx1 + 2 + i * field), fx2 = rt::trunc16(bx1 + 1 + (i + 1) * field) - 1;
    graph::set_fill_style_solid(i < done ? 1 : i == done && !running.empty() ? 8 : 7);
    graph::bar(fx1, by1 + 2, fx2, by2 - 2);
  }
}

}  // namespace fortschritt
