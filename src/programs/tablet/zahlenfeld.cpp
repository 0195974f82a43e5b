#include "programs/tablet/zahlenfeld.h"

#include <algorithm>
#include <cmath>

#include "common/numtext.h"
#include "common/runtime.h"
#include "platform/dos/console.h"
#include "platform/graph/graph.h"
#include "programs/tablet/feldkasten.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace zahlenfeld {

namespace {

constexpr uint8_t kChars = 12;
// "Abbrechen", button and hot rectangle 2 ("OK" is 1); the fields from 3 on.
constexpr uint8_t kZurueck = 2;
constexpr uint8_t kErstesFeld = 3;
constexpr int kZeilen = 4;

fenster::saved_area g_area;

// A field: its row and column, and where its text stands.
struct Feld {
  int zeile, spalte;
  int16_t x, y;
};

// The columns of the rows: each label as wide as the longest of its column
// and a blank; zwei when a row has a second field.
struct Spalten {
  int lw[2] = {0, 0};
  bool zwei = false;
  int fw = 0;     // a field's width
  int breit = 0;  // labels and fields of a row
};

Spalten spalten(const Zeile* zeilen, int nz) {
  const int u = graph::text_width("D");
  Spalten s;
  for (int r = 0; r < nz; ++r)
    for (int c = 0; c < 2; ++c)
      if (zeilen[r].labels[c]) {
        s.lw[c] = std::max(s.lw[c], u * (static_cast<int>(std::string_view(zeilen[r].labels[c]).size()) + 1));
        s.zwei = s.zwei || c == 1;
      }
  s.fw = kChars * u;
  s.breit = s.lw[0] + s.fw + (s.zwei ? 2 * u + s.lw[1] + s.fw : 0);
  return s;
}

// The labels and the fields, each sunk into the box after its label, side
// by side, a field's hot rectangle kErstesFeld and on; answers the fields'
// number.
int felder_zeichnen(const feldkasten::Kasten& k, const Zeile* zeilen, int nz, const Spalten& s, Feld* felder) {
  const int H = screen::row_height, u = graph::text_width("D");
  const int th = graph::text_height("D");
  const int start = k.x1 + (k.W - s.breit) / 2;
  int nf = 0;
  for (int r = 0; r < nz; ++r) {
    const int16_t fy = static_cast<int16_t>(k.y1 + (k.n + 2 + 2 * r) * H);
    for (int c = 0; c < 2; ++c) {
      if (!zeilen[r].labels[c]) continue;
      const int lx = start + (c == 0 ? 0 : s.lw[0] + s.fw + 2 * u);
      const int16_t fx = static_cast<int16_t>(lx + s.lw[c]);
      felder[nf] = {r, c, fx, fy};
      graph::set_color(0);
      graph::out_text_xy(lx, fy, zeilen[r].labels[c]);
      feldkasten::feld_rahmen(fx, fy, s.fw);
      screen::hot_rects[kErstesFeld + nf] = {static_cast<int16_t>(fx - 3), static_cast<int16_t>(s.fw + 5),
                                             static_cast<int16_t>(fy - 3), static_cast<int16_t>(th + 5)};
      ++nf;
    }
  }
  return nf;
}

// The field of row r that cannot stand (no number within grenze, or the
// one pruefen refuses), or -1 when the row's numbers, now in werte, can.
int falsches_feld(const Feld* felder, int nf, const std::string* text, int r, double grenze, double* werte,
                  const std::function<int(int zeile, const double* werte)>& pruefen) {
  int falsch = -1;
  for (int i = 0; i < nf && falsch < 0; ++i)
    if (felder[i].zeile == r && !zahl(text[i], grenze, &werte[2 * r + felder[i].spalte])) falsch = i;
  if (falsch < 0 && pruefen) {
    const int c = pruefen(r, &werte[2 * r]);
    for (int i = nf; i-- > 0;)
      if (c >= 0 && felder[i].zeile == r && (falsch < 0 || felder[i].spalte == c)) falsch = i;
  }
  return falsch;
}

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
  const Spalten s = spalten(zeilen, nz);
  const int W = std::max(45 * graph::text_width(" "), s.breit + 4 * graph::text_width("D"));
  const feldkasten::Kasten k = feldkasten::oeffnen(g_area, box, W, 4 + 2 * nz);
  Feld felder[2 * kZeilen];
  screen::hot_clear();
  const int nf = felder_zeichnen(k, zeilen, nz, s, felder);
  feldkasten::zwei_knoepfe(k, static_cast<int16_t>(k.y1 + (k.n + 2 + 2 * nz) * screen::row_height), "OK");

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
    const int falsch = falsches_feld(felder, nf, text, r, grenze, werte, pruefen);
    if (falsch < 0) {
      gewaehlt = r;
      break;
    }
    con::bell();
    feld = falsch;
  }
  feldkasten::schliessen(g_area);
  return gewaehlt;
}

}  // namespace zahlenfeld
