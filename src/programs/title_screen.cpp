/*
 * Fills the whole screen, then lays one or two outlined panels over it and centres text in them.
 * Places are fractions of the screen's largest coordinates, kept as doubles and cut to whole
 * pixels only in the drawing calls.
 */
#include "programs/title_screen.h"

#include <string>

#include "common/runtime.h"
#include "platform/graph/graph.h"
#include "ui/screen.h"

namespace title {

const char* const version = "1.0";

namespace {

int trn(double v) { return rt::trunc16(v); }

// A grey panel with a thick black outline.
void panel(double x1, double y1, double x2, double y2) {
  graph::set_fill_style_solid(7);
  graph::bar(trn(x1), trn(y1), trn(x2), trn(y2));
  graph::set_color(0);
  graph::set_line_thickness(graph::kThickWidth);
  graph::rectangle(trn(x1), trn(y1), trn(x2), trn(y2));
  graph::set_line_thickness(graph::kNormWidth);
}

}  // namespace

void title_screen(bool setup_panel) {
  const double X = screen::max_x, Y = screen::max_y;
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, trn(X), trn(Y));

  panel(X / 30, Y / 30, X / 2 + X / 30, Y / 3);
  // The mean of the panel's edges X / 30 and X / 2 + X / 30: for X = 639 these are 21.3 and 340.8,
  // which gives 181.05.
  const double centre = (X / 2 + X / 15) / 2;
  // Set before the text is measured, since its width depends on the font and size in force.
  graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 8);
  graph::out_text_xy(trn(centre - graph::text_width("ZEVANORT") / 2.0), trn(Y / 40), "ZEVANORT");
  graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 3);
  const std::string line = std::string("Version ") + version;
  graph::out_text_xy(trn(centre - graph::text_width(line) / 2.0), trn(Y / 4 - graph::text_height("H")), line);
  graph::set_text_style(graph::kDefaultFont, graph::kHorizDir, 1);

  if (setup_panel) {
    panel(X / 2, 2 * Y / 3, X - X / 30, Y - Y / 30);
    graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 8);
    double x = X / 2 + ((X - X / 30) - X / 2) / 2 - graph::text_width("SETUP") / 2.0;
    double y = 2 * Y / 3 + ((Y - Y / 30) - 2 * Y / 3) / 2 - graph::text_height("H") / 2.0;
    graph::out_text_xy(trn(x), trn(y), "SETUP");
    graph::set_text_style(graph::kDefaultFont, graph::kHorizDir, 1);
  }
}

}  // namespace title
