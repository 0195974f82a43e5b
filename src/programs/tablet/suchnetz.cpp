#include "programs/tablet/suchnetz.h"

#include <algorithm>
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
  // Records looked at one by one, and which they are.
  std::vector<uint32_t> extra;
  std::vector<bool> im_extra;
} g;

constexpr uint32_t kExtra = UINT32_MAX;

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

// The cell of a record, or kExtra.
uint32_t zelle(const geometrie::Umriss& u) {
  if (g.ebenen.empty()) return kExtra;
  const double cx = (u.x1 + u.x2) / 2, cy = (u.y1 + u.y2) / 2;
  const double ausdehnung = std::max(u.x2 - u.x1, u.y2 - u.y1);
  if (!(cx >= 0 && cy >= 0 && cx <= g.w && cy <= g.h)) return kExtra;
  for (const Ebene& e : g.ebenen) {
    if (ausdehnung > e.s) continue;
    const int i = std::min(e.nx - 1, static_cast<int>(cx / e.s));
    const int j = std::min(e.ny - 1, static_cast<int>(cy / e.s));
    return static_cast<uint32_t>(e.erste + static_cast<size_t>(j) * e.nx + i);
  }
  return kExtra;
}

void bauen() {
  ebenen_anlegen();
  const size_t n = zeichnung::anzahl();
  const size_t zellen =
      g.ebenen.empty() ? 0 : g.ebenen.back().erste + static_cast<size_t>(g.ebenen.back().nx) * g.ebenen.back().ny;
  std::vector<uint32_t> wo(n, kExtra);
  g.start.assign(zellen + 1, 0);
  g.extra.clear();
  g.im_extra.assign(n, false);
  for (Ebene& e : g.ebenen) e.anzahl = 0;
  for (size_t i = 0; i < n; ++i) {
    geometrie::Umriss u;
    if (!zeichnung::da(i) || !geometrie::umriss(zeichnung::figur(i), &u)) continue;
    wo[i] = zelle(u);
    if (wo[i] == kExtra) {
      g.extra.push_back(static_cast<uint32_t>(i));
      g.im_extra[i] = true;
    } else {
      ++g.start[wo[i] + 1];
    }
  }
  for (size_t c = 0; c < zellen; ++c) g.start[c + 1] += g.start[c];
  g.ids.assign(g.start[zellen], 0);
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (size_t i = 0; i < n; ++i)
    if (wo[i] != kExtra) g.ids[fill[wo[i]]++] = static_cast<uint32_t>(i);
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

bool nah(uint32_t nr, double x, double y, double t) {
  if (!zeichnung::da(nr)) return false;
  geometrie::Umriss u;
  if (!geometrie::umriss(zeichnung::figur(nr), &u)) return false;
  return x >= u.x1 - t && x <= u.x2 + t && y >= u.y1 - t && y <= u.y2 + t;
}

}  // namespace

void nahe(double x, double y, double t, std::vector<uint32_t>& out) {
  out.clear();
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(t)) return;
  aktuell();
  for (const Ebene& e : g.ebenen) {
    if (e.anzahl == 0) continue;
    // A record of cell i reaches from i s - s/2 to (i + 1) s + s/2.
    const double s = e.s, halb = s / 2;
    const int i0 = innen(std::ceil((x - t - halb) / s - 1), e.nx);
    const int i1 = innen(std::floor((x + t + halb) / s), e.nx);
    const int j0 = innen(std::ceil((y - t - halb) / s - 1), e.ny);
    const int j1 = innen(std::floor((y + t + halb) / s), e.ny);
    if (i0 > i1 || j0 > j1 || std::floor((x + t + halb) / s) < 0 || std::floor((y + t + halb) / s) < 0 ||
        std::ceil((x - t - halb) / s - 1) >= e.nx || std::ceil((y - t - halb) / s - 1) >= e.ny)
      continue;
    for (int j = j0; j <= j1; ++j) {
      const size_t reihe = e.erste + static_cast<size_t>(j) * e.nx;
      for (uint32_t k = g.start[reihe + i0]; k < g.start[reihe + i1 + 1]; ++k) {
        const uint32_t nr = g.ids[k];
        if (!g.im_extra[nr] && nah(nr, x, y, t)) out.push_back(nr);
      }
    }
  }
  for (uint32_t nr : g.extra)
    if (nah(nr, x, y, t)) out.push_back(nr);
}

void reset() { g = Netz{}; }

}  // namespace suchnetz
