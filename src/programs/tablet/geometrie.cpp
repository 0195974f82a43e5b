/*
 * Works out boxes, distances, snap points, crossings and handle moves for one or two figures whose
 * numbers lie in n[0] to n[3] and r. The public functions that measure a figure or list its points
 * first turn away kAndere and non-finite numbers, then split into straight figures, cut into sides
 * by seiten, and round ones, handled through radius, bogen and punkt_bei. Angles run
 * counter-clockwise while y grows downwards, so each change between angle and point negates y.
 * Nothing is kept between calls, and the list functions append to out without clearing it.
 */
#include "programs/tablet/geometrie.h"

#include <algorithm>
#include <cmath>

namespace geometrie {

namespace {

using zeichnung::Art;
using zeichnung::Figur;

constexpr double kPi = 3.14159265358979323846;
constexpr double kWeit = 1e300;

// Tests all five numbers whatever the kind, so a bad value in a field the kind does not use also
// rules the figure out.
bool endlich(const Figur& f) {
  return std::isfinite(f.n[0]) && std::isfinite(f.n[1]) && std::isfinite(f.n[2]) && std::isfinite(f.n[3]) &&
         std::isfinite(f.r);
}

// A circle keeps its radius in n[2], where an arc keeps an angle; the arc's radius is in r. The
// sign is dropped, so a negative radius measures like a positive one.
double radius(const Figur& f) { return std::fabs(f.art == Art::kKreis ? f.n[2] : f.r); }

// The arc from lo counter-clockwise to hi (degrees); a full turn or more is
// the whole circle.
struct Bogen {
  double lo, hi;
  bool voll() const { return hi - lo >= 360; }
  // Measures the turn from lo to winkel, brought into 0 to 360, against the arc's length. With lo
  // 350 and hi 370, an angle of 5 gives d = -345, then 15, and lies on it. The second test catches
  // an angle a rounding error below lo, whose d comes out just under 360.
  bool auf(double winkel) const {
    if (voll()) return true;
    double d = std::fmod(winkel - lo, 360.0);
    if (d < 0) d += 360.0;
    return d <= hi - lo + 1e-9 || d >= 360.0 - 1e-9;
  }
};
// Sorting the two angles makes an arc with its end below its start the same arc, so code using lo
// and hi need not know which was stored first.
Bogen bogen(const Figur& f) { return {std::min(f.n[2], f.n[3]), std::max(f.n[2], f.n[3])}; }

P punkt_bei(const Figur& f, double winkel) {
  const double a = winkel * kPi / 180.0, r = radius(f);
  return {f.n[0] + r * std::cos(a), f.n[1] - r * std::sin(a)};
}

// Result from 0 up to 360. A point straight above the centre, at (0, -5) from it, gives atan2(5,
// 0), so 90.
double winkel_von(P c, P p) {
  double a = std::atan2(-(p.y - c.y), p.x - c.x) * 180.0 / kPi;
  return a < 0 ? a + 360.0 : a;
}

double weg(P a, P b) { return std::hypot(b.x - a.x, b.y - a.y); }

// t is the foot of the perpendicular as a fraction of the way from a to b; clamping it makes an
// end the nearest point when the foot lies outside. A piece of no length takes t = 0 and measures
// to a.
double strecke(P p, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The straight pieces of a line or rectangle.
int seiten(const Figur& f, P (*s)[2]) {
  const P a{f.n[0], f.n[1]}, c{f.n[2], f.n[3]};
  if (f.art == Art::kLinie) {
    s[0][0] = a;
    s[0][1] = c;
    return 1;
  }
  const P b{c.x, a.y}, d{a.x, c.y};
  const P ecken[5] = {a, b, c, d, a};
  for (int i = 0; i < 4; ++i) {
    s[i][0] = ecken[i];
    s[i][1] = ecken[i + 1];
  }
  return 4;
}

bool gerade(const Figur& f) { return f.art == Art::kLinie || f.art == Art::kRechteck; }
bool rund(const Figur& f) { return f.art == Art::kKreis || f.art == Art::kBogen; }

// Whether a point of a figure's circle lies on its part of it.
bool auf_rund(const Figur& f, P p) {
  if (f.art == Art::kKreis) return true;
  return bogen(f).auf(winkel_von({f.n[0], f.n[1]}, p));
}

void strecke_strecke(P a, P b, P c, P d, std::vector<P>& out) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
  // den over scale is the sine of the angle between the pieces, so the limit does not depend on
  // their lengths. Pieces lying on one another also leave here and give no point.
  if (scale == 0 || std::fabs(den) <= 1e-12 * scale) return;  // parallel
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
  constexpr double e = 1e-9;
  // The small margin lets pieces that just touch at an end count. From (0,0)-(10,0) and
  // (4,-5)-(4,5), den is 100, t 0.4 and u 0.5, which gives (4, 0).
  if (t < -e || t > 1 + e || u < -e || u > 1 + e) return;
  out.push_back({a.x + t * rx, a.y + t * ry});
}

void strecke_kreis(P a, P b, const Figur& k, std::vector<P>& out) {
  const double cx = k.n[0], cy = k.n[1], r = radius(k);
  const double dx = b.x - a.x, dy = b.y - a.y, fx = a.x - cx, fy = a.y - cy;
  const double A = dx * dx + dy * dy;
  if (A == 0 || r == 0) return;
  const double B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - r * r;
  // Puts the point at t into the circle's equation and solves the quadratic. For (-10,0)-(10,0)
  // and radius 5 round the origin, A = 400, B = -400, C = 75, the root is 200 and t is 0.25 and
  // 0.75: x = -5 and 5.
  const double disc = B * B - 4 * A * C;
  if (disc < 0) return;
  const double s = std::sqrt(disc);
  const double ts[2] = {(-B - s) / (2 * A), (-B + s) / (2 * A)};
  for (int i = 0; i < (s == 0 ? 1 : 2); ++i) {
    const double t = ts[i];
    if (t < -1e-9 || t > 1 + 1e-9) continue;
    const P p{a.x + t * dx, a.y + t * dy};
    if (auf_rund(k, p)) out.push_back(p);
  }
}

void kreis_kreis(const Figur& f, const Figur& g, std::vector<P>& out) {
  const P c1{f.n[0], f.n[1]}, c2{g.n[0], g.n[1]};
  const double r1 = radius(f), r2 = radius(g), d = weg(c1, c2);
  // No crossing for a shared centre (equal circles included), circles too far apart, or one inside
  // the other. This also keeps d from being 0 in the divisions below.
  if (d == 0 || d > r1 + r2 || d < std::fabs(r1 - r2)) return;
  // a is the way from c1 to the line joining the crossings, h half that line's length: radii 5 and
  // 5 with d = 6 give a = 3, h = 4. Where the circles touch, rounding can push the square below 0,
  // hence the max.
  const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
  const double mx = c1.x + a * (c2.x - c1.x) / d, my = c1.y + a * (c2.y - c1.y) / d;
  const double ox = -h * (c2.y - c1.y) / d, oy = h * (c2.x - c1.x) / d;
  const P ps[2] = {{mx + ox, my + oy}, {mx - ox, my - oy}};
  for (int i = 0; i < (h == 0 ? 1 : 2); ++i)
    if (auf_rund(f, ps[i]) && auf_rund(g, ps[i])) out.push_back(ps[i]);
}

}  // namespace

bool umriss(const Figur& f, Umriss* u) {
  if (f.art == Art::kAndere || !endlich(f)) return false;
  if (gerade(f)) {
    *u = {std::min(f.n[0], f.n[2]), std::min(f.n[1], f.n[3]), std::max(f.n[0], f.n[2]), std::max(f.n[1], f.n[3])};
  } else {
    const double r = radius(f);
    *u = {f.n[0] - r, f.n[1] - r, f.n[0] + r, f.n[1] + r};
  }
  return true;
}

double abstand(const Figur& f, P p) {
  if (f.art == Art::kAndere || !endlich(f)) return kWeit;
  if (gerade(f)) {
    P s[4][2];
    const int n = seiten(f, s);
    double best = kWeit;
    for (int i = 0; i < n; ++i) best = std::min(best, strecke(p, s[i][0], s[i][1]));
    return best;
  }
  const P c{f.n[0], f.n[1]};
  const double r = radius(f), d = weg(c, p);
  if (f.art == Art::kKreis || bogen(f).auf(winkel_von(c, p))) return std::fabs(d - r);
  const Bogen b = bogen(f);
  // Beside the arc's part of the circle, the nearest point is one of its ends.
  return std::min(weg(p, punkt_bei(f, b.lo)), weg(p, punkt_bei(f, b.hi)));
}

void fangpunkte(const Figur& f, std::vector<Fangpunkt>& out) {
  if (f.art == Art::kAndere || !endlich(f)) return;
  if (gerade(f)) {
    P s[4][2];
    const int n = seiten(f, s);
    out.push_back({s[0][0], Fang::kEndpunkt});
    for (int i = 0; i < n; ++i) {
      // A rectangle's fourth side ends at the corner already added before the loop.
      if (f.art == Art::kLinie || i < 3) out.push_back({s[i][1], Fang::kEndpunkt});
      out.push_back({{(s[i][0].x + s[i][1].x) / 2, (s[i][0].y + s[i][1].y) / 2}, Fang::kMitte});
    }
    return;
  }
  out.push_back({{f.n[0], f.n[1]}, Fang::kZentrum});
  if (f.art == Art::kBogen) {
    const Bogen b = bogen(f);
    // An arc of a full turn has no ends or middle to snap to, only its centre.
    if (b.voll()) return;
    out.push_back({punkt_bei(f, b.lo), Fang::kEndpunkt});
    out.push_back({punkt_bei(f, b.hi), Fang::kEndpunkt});
    out.push_back({punkt_bei(f, (b.lo + b.hi) / 2), Fang::kMitte});
  }
}

void schnitte(const Figur& a, const Figur& b, std::vector<P>& out) {
  if (a.art == Art::kAndere || b.art == Art::kAndere || !endlich(a) || !endlich(b)) return;
  if (gerade(a) && gerade(b)) {
    P s[4][2], t[4][2];
    const int n = seiten(a, s), m = seiten(b, t);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) strecke_strecke(s[i][0], s[i][1], t[j][0], t[j][1], out);
    return;
  }
  if (rund(a) && rund(b)) {
    kreis_kreis(a, b, out);
    return;
  }
  // One figure is straight and the other round here; g takes the straight one whatever the order
  // of the arguments.
  const Figur& g = gerade(a) ? a : b;
  const Figur& k = gerade(a) ? b : a;
  P s[4][2];
  const int n = seiten(g, s);
  for (int i = 0; i < n; ++i) strecke_kreis(s[i][0], s[i][1], k, out);
}

// The order of the points is the handle number that griff_setzen takes, so the two must change
// together.
void griffe(const Figur& f, std::vector<P>& out) {
  if (f.art == Art::kAndere || !endlich(f)) return;
  const P c{f.n[0], f.n[1]};
  switch (f.art) {
    case Art::kLinie:
      out.push_back(c);
      out.push_back({f.n[2], f.n[3]});
      break;
    case Art::kRechteck:
      out.push_back(c);
      out.push_back({f.n[2], f.n[1]});
      out.push_back({f.n[2], f.n[3]});
      out.push_back({f.n[0], f.n[3]});
      break;
    case Art::kKreis:
      out.push_back(c);
      out.push_back({f.n[0] + radius(f), f.n[1]});
      break;
    case Art::kBogen: {
      const Bogen b = bogen(f);
      out.push_back(c);
      out.push_back(punkt_bei(f, b.lo));
      out.push_back(punkt_bei(f, b.hi));
      out.push_back(punkt_bei(f, (b.lo + b.hi) / 2));
      break;
    }
    case Art::kAndere:
      break;
  }
}

bool griff_setzen(const Figur& f, int nr, P z, Figur* out) {
  // Changes are made on a copy, so *out stays untouched when the move is refused.
  Figur g = f;
  switch (f.art) {
    case Art::kLinie:
      if (nr < 0 || nr > 1) return false;
      g.n[2 * nr] = z.x;
      g.n[2 * nr + 1] = z.y;
      if (g.n[0] == g.n[2] && g.n[1] == g.n[3]) return false;
      break;
    case Art::kRechteck:
      if (nr < 0 || nr > 3) return false;
      // Corner 0 is x1 y1, 1 x2 y1, 2 x2 y2, 3 x1 y2.
      g.n[nr == 1 || nr == 2 ? 2 : 0] = z.x;
      g.n[nr >= 2 ? 3 : 1] = z.y;
      // Only two equal corners are refused; a rectangle flat in one direction passes.
      if (g.n[0] == g.n[2] && g.n[1] == g.n[3]) return false;
      break;
    case Art::kKreis:
    case Art::kBogen: {
      const P c{f.n[0], f.n[1]};
      if (nr == 0) {
        g.n[0] = z.x;
        g.n[1] = z.y;
        break;
      }
      const double r = weg(c, z);
      const bool radius_griff = f.art == Art::kKreis ? nr == 1 : nr == 3;
      if (radius_griff) {
        if (!(r > 0)) return false;
        if (f.art == Art::kKreis) g.n[2] = r;
        else g.r = r;
        break;
      }
      if (f.art == Art::kKreis || nr < 1 || nr > 2 || !(r > 0)) return false;
      // An end of the arc moves round the circle, the other stays: the arc
      // runs from a1 in [0, 360) counter-clockwise to a2 within a turn.
      const Bogen b = bogen(f);
      double a1 = nr == 1 ? winkel_von(c, z) : std::fmod(b.lo, 360.0);
      double a2 = nr == 2 ? winkel_von(c, z) : b.hi;
      if (a1 < 0) a1 += 360.0;
      a2 = std::fmod(a2, 360.0);
      if (a2 < 0) a2 += 360.0;
      // Keeps the end after the start. Dragging the start of an arc from 350 to 370 to 340 gives
      // a1 = 340 and a2 = 10, raised to 370.
      if (a2 <= a1) a2 += 360.0;
      // Compared in hundredths of a degree, so ends such as 90.001 and 90.004 count as equal. A
      // span that rounds to nothing or to a full turn is refused.
      if (std::round(a2 * 100) - std::round(a1 * 100) <= 0 || std::round(a2 * 100) - std::round(a1 * 100) >= 36000)
        return false;
      g.n[2] = a1;
      g.n[3] = a2;
      break;
    }
    case Art::kAndere:
      return false;
  }
  *out = g;
  return true;
}

Figur verschoben(const Figur& f, double dx, double dy) {
  Figur g = f;
  g.n[0] += dx;
  g.n[1] += dy;
  // For round figures n[2] and n[3] hold a radius or angles, which a move must not change.
  if (gerade(f)) {
    g.n[2] += dx;
    g.n[3] += dy;
  }
  return g;
}

}  // namespace geometrie
