#include "programs/tablet/zahlenfeld.h"

#include <cmath>

#include "common/numtext.h"
#include "common/runtime.h"
#include "platform/dos/console.h"
#include "platform/graph/graph.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace zahlenfeld {

namespace {

constexpr uint8_t kChars = 12;
constexpr uint8_t kOk = 1, kZurueck = 2;  // buttons and hot rectangles 1, 2; fields 3, 4

fenster::saved_area g_area;

}  // namespace

bool zahl(std::string_view text, double grenze, double* out) {
  const size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos || text.size() > 40) return false;
  text.remove_prefix(a);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string t(text);
  for (char& c : t)
    if (c == ',') c = '.';
  double v = 0;
  if (!rt::val_real(t, &v) || !std::isfinite(v) || std::fabs(v) > grenze) return false;
  *out = v == 0 ? 0 : v;
  return true;
}

bool fragen(const char* box, int felder, const char* const* labels, double grenze, double* werte) {
  felder = felder == 2 ? 2 : 1;
  const int H = screen::row_height, u = graph::text_width("D");
  const int W = 45 * graph::text_width(" ");
  boxen::boxles(box, zevanort_box::kFile);
  const int n = boxen::box_text.count < 12 ? boxen::box_text.count : 12;
  const int16_t x1 = rt::trunc16((screen::max_x - W) / 2.0);
  const int16_t y1 = rt::trunc16((screen::max_y - (n + 6) * H) / 2.0);
  const int16_t x2 = static_cast<int16_t>(x1 + W), y2 = static_cast<int16_t>(y1 + (n + 7) * H);

  screen::maus_hide();
  fenster::save_area(g_area, 0, x1, y1, x2, y2);
  for (int i = 1; i <= n; ++i) fenster::box_lines[i] = boxen::box_text.lines[i];
  fenster::box3d(x1, y1, x2, y2, 0, static_cast<uint16_t>(H), static_cast<uint16_t>(H));
  for (int i = 1; i <= n; ++i) fenster::box_lines[i].clear();

  // The fields, each sunk into the box after its label, side by side.
  const int th = graph::text_height("D"), fw = kChars * u;
  const int lw = u * 3;  // "X: "
  const int each = lw + fw + 2 * u;
  const int start = x1 + (W - felder * each + 2 * u) / 2;
  const int16_t fy = static_cast<int16_t>(y1 + (n + 2) * H);
  int16_t fx[2];
  screen::hot_clear();
  for (int i = 0; i < felder; ++i) {
    const int lx = start + i * each;
    fx[i] = static_cast<int16_t>(lx + lw);
    graph::set_color(0);
    graph::out_text_xy(lx, fy, labels[i]);
    graph::set_color(8);
    graph::line(fx[i] - 3, fy + th + 2, fx[i] - 3, fy - 3);
    graph::line(fx[i] - 3, fy - 3, fx[i] + fw + 2, fy - 3);
    graph::set_color(15);
    graph::line(fx[i] + fw + 2, fy - 3, fx[i] + fw + 2, fy + th + 2);
    graph::line(fx[i] + fw + 2, fy + th + 2, fx[i] - 3, fy + th + 2);
    screen::hot_rects[3 + i] = {static_cast<int16_t>(fx[i] - 3), static_cast<int16_t>(fw + 5),
                                static_cast<int16_t>(fy - 3), static_cast<int16_t>(th + 5)};
  }

  const int16_t bw = static_cast<int16_t>(graph::text_width(" Abbrechen ") + 2 * u);
  const int16_t by = static_cast<int16_t>(y1 + (n + 4) * H), bh = static_cast<int16_t>(2 * H);
  buttons::buttons_reset();
  const char* names[3] = {"", "OK", "Abbrechen"};
  for (uint8_t i = kOk; i <= kZurueck; ++i) {
    int16_t bx = rt::trunc16(x1 + (W / 2.0 - bw) / 2.0 + (i - 1) * W / 2.0);
    buttons::button(i, 0, 0, 0, 0, bx, by, bw, bh, 0, names[i], 0);
    screen::hot_rects[i] = {bx, bw, by, bh};
  }
  screen::maus_show();

  std::string text[2];
  int feld = 0;
  bool ok = false;
  for (;;) {
    std::string result;
    screen::edit_line(text[feld], fx[feld], fy, kChars, 7, 0, 1, result);
    const uint8_t e = screen::exit_code;
    if (e == screen::kEsc || e == screen::kExitHot + kZurueck) break;
    text[feld] = result;
    if (e == screen::kTab) {
      feld = (feld + 1) % felder;
      continue;
    }
    if (e == screen::kExitHot + 3 || e == screen::kExitHot + 4) {
      feld = e - screen::kExitHot - 3 < felder ? e - screen::kExitHot - 3 : feld;
      continue;
    }
    // Enter or "OK": every field must hold a number.
    int falsch = -1;
    for (int i = 0; i < felder && falsch < 0; ++i)
      if (!zahl(text[i], grenze, &werte[i])) falsch = i;
    if (falsch < 0) {
      ok = true;
      break;
    }
    con::bell();
    feld = falsch;
  }
  screen::hot_clear();
  screen::maus_hide();
  fenster::restore_area(g_area, 1);
  screen::maus_show();
  return ok;
}

}  // namespace zahlenfeld
