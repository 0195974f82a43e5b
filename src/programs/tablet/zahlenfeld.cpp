#include "programs/tablet/zahlenfeld.h"

#include <algorithm>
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
constexpr uint8_t kOk = 1, kZurueck = 2;  // buttons and hot rectangles 1, 2; the fields from 3 on
constexpr uint8_t kErstesFeld = 3;
constexpr int kZeilen = 4;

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
  const Zeile zeile{{labels[0], felder == 2 ? labels[1] : nullptr}};
  return fragen_zeilen(box, &zeile, 1, grenze, werte) == 0;
}

int fragen_zeilen(const char* box, const Zeile* zeilen, int nz, double grenze, double* werte,
                  const std::function<int(int zeile, const double* werte)>& pruefen) {
  nz = nz < 1 ? 1 : nz > kZeilen ? kZeilen : nz;
  const int H = screen::row_height, u = graph::text_width("D");
  // The columns: each label as wide as the longest of its column and a blank.
  int lw[2] = {0, 0};
  bool zwei = false;
  for (int r = 0; r < nz; ++r)
    for (int c = 0; c < 2; ++c)
      if (zeilen[r].labels[c]) {
        lw[c] = std::max(lw[c], u * (static_cast<int>(std::string_view(zeilen[r].labels[c]).size()) + 1));
        zwei = zwei || c == 1;
      }
  const int fw = kChars * u;
  const int breit = lw[0] + fw + (zwei ? 2 * u + lw[1] + fw : 0);
  const int W = std::max(45 * graph::text_width(" "), breit + 4 * u);
  boxen::boxles(box, zevanort_box::kFile);
  const int n = boxen::box_text.count < 12 ? boxen::box_text.count : 12;
  const int16_t x1 = rt::trunc16((screen::max_x - W) / 2.0);
  const int16_t y1 = rt::trunc16((screen::max_y - (n + 4 + 2 * nz) * H) / 2.0);
  const int16_t x2 = static_cast<int16_t>(x1 + W), y2 = static_cast<int16_t>(y1 + (n + 5 + 2 * nz) * H);

  screen::maus_hide();
  fenster::save_area(g_area, 0, x1, y1, x2, y2);
  for (int i = 1; i <= n; ++i) fenster::box_lines[i] = boxen::box_text.lines[i];
  fenster::box3d(x1, y1, x2, y2, 0, static_cast<uint16_t>(H), static_cast<uint16_t>(H));
  for (int i = 1; i <= n; ++i) fenster::box_lines[i].clear();

  // The fields, each sunk into the box after its label, side by side.
  struct Feld {
    int zeile, spalte;
    int16_t x, y;
  };
  Feld felder[2 * kZeilen];
  int nf = 0;
  const int th = graph::text_height("D");
  const int start = x1 + (W - breit) / 2;
  screen::hot_clear();
  for (int r = 0; r < nz; ++r) {
    const int16_t fy = static_cast<int16_t>(y1 + (n + 2 + 2 * r) * H);
    for (int c = 0; c < 2; ++c) {
      if (!zeilen[r].labels[c]) continue;
      const int lx = start + (c == 0 ? 0 : lw[0] + fw + 2 * u);
      const int16_t fx = static_cast<int16_t>(lx + lw[c]);
      felder[nf] = {r, c, fx, fy};
      graph::set_color(0);
      graph::out_text_xy(lx, fy, zeilen[r].labels[c]);
      graph::set_color(8);
      graph::line(fx - 3, fy + th + 2, fx - 3, fy - 3);
      graph::line(fx - 3, fy - 3, fx + fw + 2, fy - 3);
      graph::set_color(15);
      graph::line(fx + fw + 2, fy - 3, fx + fw + 2, fy + th + 2);
      graph::line(fx + fw + 2, fy + th + 2, fx - 3, fy + th + 2);
      screen::hot_rects[kErstesFeld + nf] = {static_cast<int16_t>(fx - 3), static_cast<int16_t>(fw + 5),
                                             static_cast<int16_t>(fy - 3), static_cast<int16_t>(th + 5)};
      ++nf;
    }
  }

  const int16_t bw = static_cast<int16_t>(graph::text_width(" Abbrechen ") + 2 * u);
  const int16_t by = static_cast<int16_t>(y1 + (n + 2 + 2 * nz) * H), bh = static_cast<int16_t>(2 * H);
  buttons::buttons_reset();
  const char* names[3] = {"", "OK", "Abbrechen"};
  for (uint8_t i = kOk; i <= kZurueck; ++i) {
    int16_t bx = rt::trunc16(x1 + (W / 2.0 - bw) / 2.0 + (i - 1) * W / 2.0);
    buttons::button(i, 0, 0, 0, 0, bx, by, bw, bh, 0, names[i], 0);
    screen::hot_rects[i] = {bx, bw, by, bh};
  }
  screen::maus_show();

  std::string text[2 * kZeilen];
  int feld = 0, gewaehlt = -1;
  for (;;) {
    std::string result;
    screen::edit_line(text[feld], felder[feld].x, felder[feld].y, kChars, 7, 0, 1, result);
    const uint8_t e = screen::exit_code;
    if (e == screen::kEsc || e == screen::kExitHot + kZurueck) break;
    text[feld] = result;
    if (e == screen::kTab) {
      feld = (feld + 1) % nf;
      continue;
    }
    if (e >= screen::kExitHot + kErstesFeld && e < screen::kExitHot + kErstesFeld + nf) {
      feld = e - screen::kExitHot - kErstesFeld;
      continue;
    }
    // Enter or "OK": every field of the cursor's row must hold a number
    // that can stand.
    const int r = felder[feld].zeile;
    int falsch = -1;
    for (int i = 0; i < nf && falsch < 0; ++i)
      if (felder[i].zeile == r && !zahl(text[i], grenze, &werte[2 * r + felder[i].spalte])) falsch = i;
    if (falsch < 0 && pruefen) {
      const int c = pruefen(r, &werte[2 * r]);
      for (int i = nf; i-- > 0;)
        if (c >= 0 && felder[i].zeile == r && (falsch < 0 || felder[i].spalte == c)) falsch = i;
    }
    if (falsch < 0) {
      gewaehlt = r;
      break;
    }
    con::bell();
    feld = falsch;
  }
  screen::hot_clear();
  screen::maus_hide();
  fenster::restore_area(g_area, 1);
  screen::maus_show();
  return gewaehlt;
}

}  // namespace zahlenfeld
