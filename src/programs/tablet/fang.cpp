/*
 * Finds the snap point in two passes over the figures suchnetz reports near the pointer. The first
 * offers each figure's own points and remembers the figures whose line is in reach; the second
 * crosses those in pairs. Both feed the same nehmen, which keeps the nearest so far, and this
 * order gives a figure's own point the win over a crossing as near. The buffers are shared between
 * calls, so ausser must not call suchen.
 */
#include "programs/tablet/fang.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "programs/tablet/suchnetz.h"
#include "programs/tablet/zeichnung.h"

namespace fang {

namespace {

// At most this many figures through the pointer's reach are crossed with
// each other, the nearest ones: a knot of lines costs no more than that.
constexpr size_t kPaare = 48;

std::vector<uint32_t> g_nahe;
std::vector<geometrie::Fangpunkt> g_punkte;
std::vector<std::pair<double, zeichnung::Figur>> g_linien;
std::vector<geometrie::P> g_schnitte;

}  // namespace

Treffer suchen(geometrie::P p, double t, bool (*ausser)(size_t)) {
  Treffer best;
  double best_d = t;
  auto nehmen = [&](geometrie::P q, geometrie::Fang art) {
    const double d = std::hypot(q.x - p.x, q.y - p.y);
    if (!(d <= best_d) || (best.gefunden && d == best_d)) return;
    best = {true, q, art};
    best_d = d;
  };
  suchnetz::nahe(p.x, p.y, t, g_nahe);
  g_linien.clear();
  for (uint32_t nr : g_nahe) {
    if (ausser && ausser(nr)) continue;
    const zeichnung::Figur f = zeichnung::figur(nr);
    g_punkte.clear();
    geometrie::fangpunkte(f, g_punkte);
    for (const geometrie::Fangpunkt& q : g_punkte) nehmen(q.p, q.art);
    const double d = geometrie::abstand(f, p);
    // A crossing in reach lies on both lines, so figures further off can be left out.
    if (d <= t) g_linien.push_back({d, f});
  }
  // 48 figures make at most 48 * 47 / 2 = 1128 pairs.
  if (g_linien.size() > kPaare) {
    std::nth_element(g_linien.begin(), g_linien.begin() + kPaare, g_linien.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    g_linien.resize(kPaare);
  }
  for (size_t i = 0; i < g_linien.size(); ++i) {
    for (size_t j = i + 1; j < g_linien.size(); ++j) {
      g_schnitte.clear();
      geometrie::schnitte(g_linien[i].second, g_linien[j].second, g_schnitte);
      for (const geometrie::P& q : g_schnitte) nehmen(q, geometrie::Fang::kSchnitt);
    }
  }
  return best;
}

}  // namespace fang
