#include "programs/tablet/einpassung.h"

#include <algorithm>
#include <cmath>

namespace einpassung {

namespace {

// Image points closer than this (pixels) and targets closer than this
// (millimetres) count as one.
constexpr double kBildNah = 0.5, kZielNah = 0.001;

bool endlich(const Affin& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
         std::isfinite(m.f);
}

}  // namespace

Punkt anwenden(const Affin& m, Punkt p) { return {m.a * p.x + m.b * p.y + m.c, m.d * p.x + m.e * p.y + m.f}; }

bool umkehren(const Affin& m, Affin* out) {
  const double det = m.a * m.e - m.b * m.d;
  if (!endlich(m) || !(std::fabs(det) > 1e-300) || !std::isfinite(1 / det)) return false;
  Affin r;
  r.a = m.e / det;
  r.b = -m.b / det;
  r.d = -m.d / det;
  r.e = m.a / det;
  r.c = -(r.a * m.c + r.b * m.f);
  r.f = -(r.d * m.c + r.e * m.f);
  if (!endlich(r)) return false;
  *out = r;
  return true;
}

Affin verketten(const Affin& m, const Affin& n) {
  Affin r;
  r.a = m.a * n.a + m.b * n.d;
  r.b = m.a * n.b + m.b * n.e;
  r.c = m.a * n.c + m.b * n.f + m.c;
  r.d = m.d * n.a + m.e * n.d;
  r.e = m.d * n.b + m.e * n.e;
  r.f = m.d * n.c + m.e * n.f + m.f;
  return r;
}

bool brauchbar(const Affin& m) {
  Affin inv;
  if (!umkehren(m, &inv)) return false;
  // Neither the map nor its inverse so extreme that a pixel or a millimetre
  // would be lost in rounding.
  const double s = std::fabs(m.a * m.e - m.b * m.d);
  return s > 1e-12 && s < 1e12;
}

bool aehnlich(const Passpunkt& p, const Passpunkt& q, Affin* out) {
  const double bu = q.bild.x - p.bild.x, bv = q.bild.y - p.bild.y;
  const double zx = q.ziel.x - p.ziel.x, zy = q.ziel.y - p.ziel.y;
  const double n = bu * bu + bv * bv;
  if (!(std::sqrt(n) >= kBildNah) || !(std::hypot(zx, zy) >= kZielNah)) return false;
  // As complex numbers: target = w * image + t, w = (zx + i zy) / (bu + i bv).
  const double wr = (zx * bu + zy * bv) / n, wi = (zy * bu - zx * bv) / n;
  Affin m;
  m.a = wr;
  m.b = -wi;
  m.d = wi;
  m.e = wr;
  m.c = p.ziel.x - (m.a * p.bild.x + m.b * p.bild.y);
  m.f = p.ziel.y - (m.d * p.bild.x + m.e * p.bild.y);
  if (!brauchbar(m)) return false;
  *out = m;
  return true;
}

bool affin(const std::vector<Passpunkt>& punkte, Affin* out, double* groesster_rest) {
  const size_t n = punkte.size();
  if (n < 3) return false;
  // Around the means, so that the sums stay small.
  double mu = 0, mv = 0, mx = 0, my = 0;
  for (const Passpunkt& p : punkte) {
    mu += p.bild.x;
    mv += p.bild.y;
    mx += p.ziel.x;
    my += p.ziel.y;
  }
  mu /= n, mv /= n, mx /= n, my /= n;
  double suu = 0, suv = 0, svv = 0, sux = 0, svx = 0, suy = 0, svy = 0;
  for (const Passpunkt& p : punkte) {
    const double u = p.bild.x - mu, v = p.bild.y - mv, x = p.ziel.x - mx, y = p.ziel.y - my;
    suu += u * u;
    suv += u * v;
    svv += v * v;
    sux += u * x;
    svx += v * x;
    suy += u * y;
    svy += v * y;
  }
  const double det = suu * svv - suv * suv;
  // On a line (or all in one place): the spread across is nothing against
  // the spread along.
  const double spread = suu + svv;
  if (!(spread > kBildNah * kBildNah) || !(det > 1e-9 * spread * spread)) return false;
  Affin m;
  m.a = (sux * svv - svx * suv) / det;
  m.b = (svx * suu - sux * suv) / det;
  m.d = (suy * svv - svy * suv) / det;
  m.e = (svy * suu - suy * suv) / det;
  m.c = mx - m.a * mu - m.b * mv;
  m.f = my - m.d * mu - m.e * mv;
  if (!brauchbar(m)) return false;
  double rest = 0;
  for (const Passpunkt& p : punkte) {
    const Punkt q = anwenden(m, p.bild);
    rest = std::max(rest, std::hypot(q.x - p.ziel.x, q.y - p.ziel.y));
  }
  *out = m;
  *groesster_rest = rest;
  return true;
}

bool massstab(const Affin& m, Punkt p, Punkt q, double abstand, Affin* out) {
  const Punkt a = anwenden(m, p), b = anwenden(m, q);
  const double jetzt = std::hypot(b.x - a.x, b.y - a.y);
  if (!(abstand > 0) || !std::isfinite(abstand) || !(jetzt >= kZielNah)) return false;
  const double k = abstand / jetzt;
  // Scaling about a: x' = a + k (x - a).
  const Affin s{k, 0, a.x * (1 - k), 0, k, a.y * (1 - k)};
  const Affin r = verketten(s, m);
  if (!brauchbar(r)) return false;
  *out = r;
  return true;
}

}  // namespace einpassung
