#include "programs/tablet/suchnetz.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "programs/tablet/flaeche.h"
#include "programs/tablet/geometrie.h"
#include "programs/tablet/zeichnung.h"

namespace suchnetz {

namespace {

// The finest cells: the area's longer side in this many.
constexpr int kFeinste = 256;

struct Ebene {
  double s = 1;
  int nx = 0, ny = 0;
  size_t erste = 0;   // its first cell in g_start
  size_t anzahl = 0;  // records on it
};

struct Netz {
  bool gebaut = false;
  uint32_t ladung = 0;
  double w = 0, h = 0;
  std::vector<Ebene> ebenen;
  std::vector<uint32_t> start;  // each cell's first record in ids; one more at the end
  std::vector<uint32_t> ids;
  // Each record's outline beside its number, in 255 steps over the reach
  // of its cell (from half a cell before it to half a cell after it),
  // rounded outwards: most records a search looks at are passed over here,
  // without a look at the record itself.
  struct Q {
    uint8_t x1, y1, x2, y2;
  };
  std::vector<Q> boxes;
  // Records looked at one by one, and which they are.
  std::vector<uint32_t> extra;
  std::vector<bool> im_extra;
} g;

constexpr uint32_t kExtra = UINT32_MAX;

// The reach of a cell: where its records may lie, 2 s wide and high.
struct Reichweite {
  double x0, y0, k;  // its corner, and steps per millimetre
};
Reichweite reichweite(const Ebene& e, int i, int j) { return {(i - 0.5) * e.s, (j - 0.5) * e.s, 255 / (2 * e.s)}; }
// The step of v rounded down (up), from 0 to 255; without the library's
// floor and ceil (calls where the processor lacks their instruction): on
// the steps from 0 to 255 a cut towards zero is a rounding down.
uint8_t q_unten(double v, double o, double k) {
  const double x = (v - o) * k;
  if (!(x > 0)) return 0;
  return x >= 255 ? 255 : static_cast<uint8_t>(x);
}
uint8_t q_oben(double v, double o, double k) {
  const double x = (v - o) * k;
  if (!(x > 0)) return 0;
  if (x >= 255) return 255;
  const int t = static_cast<int>(x);
  return static_cast<uint8_t>(t + (t < x));
}
Netz::Q quantisiert(const Reichweite& r, double x1, double y1, double x2, double y2) {
  return {q_unten(x1, r.x0, r.k), q_unten(y1, r.y0, r.k), q_oben(x2, r.x0, r.k), q_oben(y2, r.y0, r.k)};
}

void ebenen_anlegen() {
  g.ebenen.clear();
  g.w = flaeche::width_mm;
  g.h = flaeche::height_mm;
  const double seite = std::max(g.w, g.h);
  if (!(seite > 0) || !std::isfinite(seite)) return;
  size_t zellen = 0;
  for (double s = seite / kFeinste;; s *= 2) {
    Ebene e;
    e.s = s;
    e.nx = std::max(1, static_cast<int>(std::ceil(g.w / s)));
    e.ny = std::max(1, static_cast<int>(std::ceil(g.h / s)));
    e.erste = zellen;
    zellen += static_cast<size_t>(e.nx) * e.ny;
    g.ebenen.push_back(e);
    if (s >= seite) break;
  }
}

// The cell of a record, or kExtra; *ebene its level, *ci and *cj its
// column and row there.
uint32_t zelle(const geometrie::Umriss& u, const Ebene** ebene = nullptr, int* ci = nullptr, int* cj = nullptr) {
  if (g.ebenen.empty()) return kExtra;
  const double cx = (u.x1 + u.x2) / 2, cy = (u.y1 + u.y2) / 2;
  const double ausdehnung = std::max(u.x2 - u.x1, u.y2 - u.y1);
  if (!(cx >= 0 && cy >= 0 && cx <= g.w && cy <= g.h)) return kExtra;
  // The levels below the one its extent's power of two names, less one,
  // are too small for it: the search starts there.
  size_t ab = 0;
  const double q = ausdehnung / g.ebenen[0].s;
  if (q > 2) ab = static_cast<size_t>(std::max(0, static_cast<int>(std::bit_cast<uint64_t>(q) >> 52 & 0x7FF) - 1024));
  for (size_t l = ab; l < g.ebenen.size(); ++l) {
    const Ebene& e = g.ebenen[l];
    if (ausdehnung > e.s) continue;
    const int i = std::min(e.nx - 1, static_cast<int>(cx / e.s));
    const int j = std::min(e.ny - 1, static_cast<int>(cy / e.s));
    if (ebene) *ebene = &e, *ci = i, *cj = j;
    return static_cast<uint32_t>(e.erste + static_cast<size_t>(j) * e.nx + i);
  }
  return kExtra;
}

// Two passes over the records, each finding a record's cell: the first
// counts them, the second puts them in place (no list of the cells of all
// records is kept between them).
void bauen() {
  ebenen_anlegen();
  const size_t n = zeichnung::anzahl();
  const size_t zellen =
      g.ebenen.empty() ? 0 : g.ebenen.back().erste + static_cast<size_t>(g.ebenen.back().nx) * g.ebenen.back().ny;
  g.start.assign(zellen + 1, 0);
  g.extra.clear();
  g.im_extra.assign(n, false);
  g.ids.clear();
  g.ids.shrink_to_fit();
  g.boxes.clear();
  g.boxes.shrink_to_fit();
  for (Ebene& e : g.ebenen) e.anzahl = 0;
  for (size_t i = 0; i < n; ++i) {
    geometrie::Umriss u;
    if (!zeichnung::da(i) || !geometrie::umriss(zeichnung::figur(i), &u)) continue;
    const uint32_t c = zelle(u);
    if (c == kExtra) {
      g.extra.push_back(static_cast<uint32_t>(i));
      g.im_extra[i] = true;
    } else {
      ++g.start[c + 1];
    }
  }
  for (size_t c = 0; c < zellen; ++c) g.start[c + 1] += g.start[c];
  g.ids.assign(g.start[zellen], 0);
  g.boxes.assign(g.start[zellen], Netz::Q{});
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    geometrie::Umriss u;
    if (g.im_extra[i] || !zeichnung::da(i) || !geometrie::umriss(zeichnung::figur(i), &u)) continue;
    const Ebene* e = nullptr;
    int ci = 0, cj = 0;
    const uint32_t c = zelle(u, &e, &ci, &cj);
    const uint32_t k = fill[c]++;
    g.ids[k] = static_cast<uint32_t>(i);
    g.boxes[k] = quantisiert(reichweite(*e, ci, cj), u.x1, u.y1, u.x2, u.y2);
  }
  for (Ebene& e : g.ebenen) e.anzahl = g.start[e.erste + static_cast<size_t>(e.nx) * e.ny] - g.start[e.erste];
  g.gebaut = true;
  g.ladung = zeichnung::ladung();
  zeichnung::journal_leeren();
}

void aktuell() {
  if (!g.gebaut || g.ladung != zeichnung::ladung() || zeichnung::journal_voll() || g.w != flaeche::width_mm ||
      g.h != flaeche::height_mm) {
    bauen();
    return;
  }
  for (uint32_t nr : zeichnung::journal()) {
    if (nr >= g.im_extra.size()) g.im_extra.resize(nr + 1, false);
    if (g.im_extra[nr]) continue;
    g.im_extra[nr] = true;
    g.extra.push_back(nr);
  }
  zeichnung::journal_leeren();
  if (g.extra.size() > std::max<size_t>(2048, zeichnung::anzahl() / 16)) bauen();
}

// A cell's number clamped to 0 .. n - 1.
int innen(double v, int n) { return static_cast<int>(std::clamp(v, 0.0, n - 1.0)); }

bool trifft(uint32_t nr, double x1, double y1, double x2, double y2) {
  if (!zeichnung::da(nr)) return false;
  geometrie::Umriss u;
  if (!geometrie::umriss(zeichnung::figur(nr), &u)) return false;
  return u.x2 >= x1 && u.x1 <= x2 && u.y2 >= y1 && u.y1 <= y2;
}

}  // namespace

void im_kasten(double x1, double y1, double x2, double y2, std::vector<uint32_t>& out) {
  out.clear();
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) || x1 > x2 || y1 > y2)
    return;
  aktuell();
  for (const Ebene& e : g.ebenen) {
    if (e.anzahl == 0) continue;
    // A record of cell i reaches from i s - s/2 to (i + 1) s + s/2.
    const double s = e.s, halb = s / 2;
    const double a = std::ceil((x1 - halb) / s - 1), b = std::floor((x2 + halb) / s);
    const double c = std::ceil((y1 - halb) / s - 1), d = std::floor((y2 + halb) / s);
    if (b < 0 || d < 0 || a >= e.nx || c >= e.ny) continue;
    const int i0 = innen(a, e.nx), i1 = innen(b, e.nx), j0 = innen(c, e.ny), j1 = innen(d, e.ny);
    for (int j = j0; j <= j1; ++j) {
      const size_t reihe = e.erste + static_cast<size_t>(j) * e.nx;
      for (int i = i0; i <= i1; ++i) {
        const uint32_t von = g.start[reihe + i], bis = g.start[reihe + i + 1];
        if (von == bis) continue;
        const Netz::Q q = quantisiert(reichweite(e, i, j), x1, y1, x2, y2);
        for (uint32_t k = von; k < bis; ++k) {
          const Netz::Q& b = g.boxes[k];
          if (b.x2 < q.x1 || b.x1 > q.x2 || b.y2 < q.y1 || b.y1 > q.y2) continue;
          const uint32_t nr = g.ids[k];
          if (!g.im_extra[nr] && trifft(nr, x1, y1, x2, y2)) out.push_back(nr);
        }
      }
    }
  }
  for (uint32_t nr : g.extra)
    if (trifft(nr, x1, y1, x2, y2)) out.push_back(nr);
}

void nahe(double x, double y, double t, std::vector<uint32_t>& out) { im_kasten(x - t, y - t, x + t, y + t, out); }

void reset() { g = Netz{}; }

}  // namespace suchnetz
