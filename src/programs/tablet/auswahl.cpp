/*
 * Keeps one flag a record and a running count of the flags set, so that asking for the number
 * chosen costs no walk. setzen and leeren keep flags and count in step and call verlauf::trennen
 * when something really changes; reset empties both without it. treffer and im_rahmen search the
 * drawing and leave the selection as it is.
 */
#include "programs/tablet/auswahl.h"

#include <algorithm>

#include "programs/tablet/suchnetz.h"
#include "programs/tablet/verlauf.h"
#include "programs/tablet/zeichnung.h"

namespace auswahl {

namespace {

std::vector<uint8_t> g_an;
size_t g_anzahl = 0;
std::vector<uint32_t> g_nahe;

}  // namespace

bool gewaehlt(size_t nr) { return nr < g_an.size() && g_an[nr]; }
size_t anzahl() { return g_anzahl; }

std::vector<uint32_t> liste() {
  std::vector<uint32_t> out;
  out.reserve(g_anzahl);
  for (size_t i = 0; i < g_an.size() && out.size() < g_anzahl; ++i)
    if (g_an[i]) out.push_back(static_cast<uint32_t>(i));
  return out;
}

void setzen(size_t nr, bool an) {
  if (nr >= g_an.size()) {
    if (!an) return;
    g_an.resize(std::max(nr + 1, zeichnung::anzahl()), 0);
  }
  // A repeated call must stop here, or the count would drift from the flags.
  if (static_cast<bool>(g_an[nr]) == an) return;
  g_an[nr] = an;
  g_anzahl += an ? 1 : -1;
  verlauf::trennen();
}

void leeren() {
  if (g_anzahl == 0) return;
  g_an.assign(g_an.size(), 0);
  g_anzahl = 0;
  verlauf::trennen();
}

long treffer(geometrie::P p, double t) {
  suchnetz::nahe(p.x, p.y, t, g_nahe);
  long best = -1;
  double best_d = t;
  for (uint32_t nr : g_nahe) {
    const double d = geometrie::abstand(zeichnung::figur(nr), p);
    if (!(d <= t)) continue;
    // Of records 3 and 7, both 0.4 mm away, 7 wins in whatever order suchnetz gives them.
    if (best < 0 || d < best_d || (d == best_d && static_cast<long>(nr) > best)) {
      best = nr;
      best_d = d;
    }
  }
  return best;
}

void im_rahmen(const geometrie::Umriss& box, std::vector<uint32_t>& out) {
  out.clear();
  const size_t n = zeichnung::anzahl();
  for (size_t i = 0; i < n; ++i) {
    geometrie::Umriss u;
    if (!zeichnung::da(i) || !geometrie::umriss(zeichnung::figur(i), &u)) continue;
    if (u.x1 >= box.x1 && u.x2 <= box.x2 && u.y1 >= box.y1 && u.y2 <= box.y2) out.push_back(static_cast<uint32_t>(i));
  }
}

void reset() {
  g_an.clear();
  g_anzahl = 0;
}

}  // namespace auswahl
