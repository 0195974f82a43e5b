#include "programs/tablet/figur.h"

#include <algorithm>
#include <cmath>

#include "platform/graph/graph.h"
#include "programs/tablet/flaeche.h"

namespace figur {

namespace {

using flaeche::area_h;
using flaeche::area_w;
using zeichnung::Art;
using zeichnung::Figur;

constexpr double kPi = 3.14159265358979323846;

int clamp_int(double v) {
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(std::lround(v));
}

bool on_area(int x, int y) { return x >= 0 && y >= 0 && x < area_w && y < area_h; }

double px_x(double mm) { return mm / flaeche::width_mm * area_w; }
double px_y(double mm) { return mm / flaeche::height_mm * area_h; }

// Pixel output of the rasterizers: onto the screen in one colour, or into a
// list for the rubber band.
struct Screen {
  int color;
  void line(int x1, int y1, int x2, int y2) const { graph::line(x1, y1, x2, y2); }
  void pixel(int x, int y) const { graph::put_pixel(x, y, color); }
};

struct Collect {
  std::vector<Pixel>& out;
  void pixel(int x, int y) const { out.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)}); }
  // Bresenham's line, as the graphics library walks it.
  void line(int x1, int y1, int x2, int y2) const {
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    int err = dx - dy;
    for (;;) {
      pixel(x1, y1);
      if (x1 == x2 && y1 == y2) break;
      int e2 = 2 * err;
      if (e2 > -dy) err -= dy, x1 += sx;
      if (e2 < dx) err += dx, y1 += sy;
    }
  }
};

// Clips a segment to the area (Liang-Barsky) and hands the rest on.
template <class Out>
void segment(const Out& out, double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const double lo_x = 0, lo_y = 0, hi_x = area_w - 1, hi_y = area_h - 1;
  double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - lo_x, hi_x - x1, y1 - lo_y, hi_y - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  auto fix = [](double v, double hi) { return static_cast<int>(std::lround(std::clamp(v, 0.0, hi))); };
  out.line(fix(x1 + t0 * dx, hi_x), fix(y1 + t0 * dy, hi_y), fix(x1 + t1 * dx, hi_x), fix(y1 + t1 * dy, hi_y));
}

template <class Out>
void rectangle(const Out& out, double x1, double y1, double x2, double y2) {
  segment(out, x1, y1, x2, y1);
  segment(out, x2, y1, x2, y2);
  segment(out, x2, y2, x1, y2);
  segment(out, x1, y2, x1, y1);
}

// Rounds a value known to be at least -0.5, without the library's call.
int rnd(double v) { return static_cast<int>(v + 0.5); }

// Radii up to this many pixels are drawn quarter by quarter around a whole
// pixel centre; larger ones only over the area's columns and rows.
constexpr double kQuarterLimit = 4096;

// The ellipse, pixel by pixel: by columns where it runs flatter than 45
// degrees, by rows where it runs steeper. One of ordinary size is computed a
// quarter at a time and mirrored; a larger one only over the columns and
// rows of the area, so that its cost is bounded by the area whatever its
// size.
template <class Out>
void ellipse(const Out& out, double cx, double cy, double rx, double ry, bool arc, double a1, double a2) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry)) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (cx + rx < -1 || cx - rx > area_w || cy + ry < -1 || cy - ry > area_h) return;
  // An area lying wholly inside the ellipse sees nothing of it.
  auto inside = [&](double x, double y) {
    double u = (x - cx) / (rx - 1), v = (y - cy) / (ry - 1);
    return rx > 1 && ry > 1 && u * u + v * v < 1;
  };
  if (inside(0, 0) && inside(area_w - 1, 0) && inside(0, area_h - 1) && inside(area_w - 1, area_h - 1)) return;

  const bool whole = !arc || a2 - a1 >= 360;
  // The arc from the start ray s counter-clockwise to the end ray e: a point
  // p lies on it when it is not clockwise of s and not counter-clockwise of
  // e (for a sweep above 180 degrees: when it is not between e and s).
  const double sx = std::cos(a1 * kPi / 180), sy = std::sin(a1 * kPi / 180);
  const double ex = std::cos(a2 * kPi / 180), ey = std::sin(a2 * kPi / 180);
  const bool wide = a2 - a1 > 180;
  auto on_arc = [&](double x, double y) {
    if (whole) return true;
    double from_s = sx * y - sy * x, to_e = x * ey - y * ex;
    return wide ? !(from_s < 0 && to_e < 0) : from_s >= 0 && to_e >= 0;
  };
  // Pixel steps in millimetre proportions, for the angle test.
  const double kx = flaeche::width_mm / area_w, ky = flaeche::height_mm / area_h;
  const double d = std::sqrt(rx * rx + ry * ry);
  // Where the ellipse runs at 45 degrees: columns inside, rows outside.
  const double col_k = d > 0 ? rx * rx / d : 0, row_k = d > 0 ? ry * ry / d : 0;

  if (rx <= kQuarterLimit && ry <= kQuarterLimit) {
    // The rejection above keeps the centre within a few thousand pixels.
    const int X = static_cast<int>(std::floor(cx + 0.5)), Y = static_cast<int>(std::floor(cy + 0.5));
    auto plot = [&](int px, int py) {
      if (!on_area(px, py)) return;
      if (!on_arc((px - X) * kx, -(py - Y) * ky)) return;
      out.pixel(px, py);
    };
    auto quad = [&](int dx, int dy) {
      plot(X + dx, Y - dy);
      plot(X - dx, Y - dy);
      plot(X - dx, Y + dy);
      plot(X + dx, Y + dy);
    };
    if (rx < 0.5 && ry < 0.5) {
      plot(X, Y);
      return;
    }
    if (rx > 0) {
      const int last = static_cast<int>(std::min(rx, std::floor(col_k) + 1));
      for (int i = 0; i <= last; ++i) {
        double u = i / rx;
        quad(i, rnd(ry * std::sqrt(std::max(0.0, 1 - u * u))));
      }
    }
    if (ry > 0) {
      const int last = static_cast<int>(std::min(ry, std::floor(row_k) + 1));
      for (int j = 0; j <= last; ++j) {
        double v = j / ry;
        quad(rnd(rx * std::sqrt(std::max(0.0, 1 - v * v))), j);
      }
    }
    return;
  }

  auto plot = [&](int px, int py) {
    if (!on_area(px, py)) return;
    if (!on_arc((px - cx) * kx, -(py - cy) * ky)) return;
    out.pixel(px, py);
  };
  // A point of a column (row) whose other coordinate may lie far off.
  auto at_column = [&](int x, double y) {
    if (y >= -0.5 && y < area_h - 0.5) plot(x, rnd(y));
  };
  auto at_row = [&](int y, double x) {
    if (x >= -0.5 && x < area_w - 0.5) plot(rnd(x), y);
  };
  {
    int a = static_cast<int>(std::max(0.0, std::ceil(cx - col_k) - 1));
    int b = static_cast<int>(std::min(area_w - 1.0, std::floor(cx + col_k) + 1));
    for (int x = a; x <= b; ++x) {
      double u = (x - cx) / rx;
      if (u * u > 1) continue;
      double dy = ry * std::sqrt(1 - u * u);
      at_column(x, cy - dy);
      at_column(x, cy + dy);
    }
  }
  {
    int a = static_cast<int>(std::max(0.0, std::ceil(cy - row_k) - 1));
    int b = static_cast<int>(std::min(area_h - 1.0, std::floor(cy + row_k) + 1));
    for (int y = a; y <= b; ++y) {
      double v = (y - cy) / ry;
      if (v * v > 1) continue;
      double dx = rx * std::sqrt(1 - v * v);
      at_row(y, cx - dx);
      at_row(y, cx + dx);
    }
  }
}

template <class Out>
void figure(const Out& out, const Figur& f) {
  switch (f.art) {
    case Art::kLinie:
      segment(out, px_x(f.n[0]), px_y(f.n[1]), px_x(f.n[2]), px_y(f.n[3]));
      break;
    case Art::kRechteck:
      rectangle(out, px_x(f.n[0]), px_y(f.n[1]), px_x(f.n[2]), px_y(f.n[3]));
      break;
    case Art::kKreis:
      ellipse(out, px_x(f.n[0]), px_y(f.n[1]), px_x(f.n[2]), px_y(f.n[2]), false, 0, 0);
      break;
    case Art::kBogen: {
      // An arc whose end angle is below its start angle is the same arc
      // taken the other way round.
      double a1 = std::min(f.n[2], f.n[3]), a2 = std::max(f.n[2], f.n[3]);
      ellipse(out, px_x(f.n[0]), px_y(f.n[1]), px_x(f.r), px_y(f.r), true, a1, a2);
      break;
    }
    case Art::kAndere:
      break;
  }
}

// The rubber band: the pixels shown, what they were, and which pixels of the
// area it holds.
struct Band {
  std::vector<Pixel> pixels;
  std::vector<uint8_t> old;
  std::vector<uint8_t> held;
  int w = 0, h = 0;
} g_band;

}  // namespace

Kasten flaeche_kasten() { return {0, 0, area_w - 1, area_h - 1}; }

Kasten schnitt(Kasten a, Kasten b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

Kasten kasten(const Figur& f) {
  double x1, y1, x2, y2;
  switch (f.art) {
    case Art::kLinie:
    case Art::kRechteck:
      x1 = px_x(std::min(f.n[0], f.n[2]));
      x2 = px_x(std::max(f.n[0], f.n[2]));
      y1 = px_y(std::min(f.n[1], f.n[3]));
      y2 = px_y(std::max(f.n[1], f.n[3]));
      break;
    case Art::kKreis:
    case Art::kBogen: {
      double r = std::fabs(f.art == Art::kKreis ? f.n[2] : f.r);
      x1 = px_x(f.n[0] - r);
      x2 = px_x(f.n[0] + r);
      y1 = px_y(f.n[1] - r);
      y2 = px_y(f.n[1] + r);
      break;
    }
    default:
      return {};
  }
  if (x1 > x2) std::swap(x1, x2);  // a negative width or height turns the axis
  if (y1 > y2) std::swap(y1, y2);
  return {clamp_int(x1) - 1, clamp_int(y1) - 1, clamp_int(x2) + 1, clamp_int(y2) + 1};
}

void zeichnen(const Figur& f, int color) {
  if (schnitt(kasten(f), flaeche_kasten()).leer()) return;
  graph::set_color(color);
  figure(Screen{color}, f);
}

void zeichnen_in(Kasten k) {
  k = schnitt(k, flaeche_kasten());
  if (k.leer()) return;
  graph::set_color(kStrich);
  const Screen s{kStrich};
  for (const Figur& f : zeichnung::figuren) {
    Kasten b = kasten(f);
    if (b.x2 < k.x1 || b.x1 > k.x2 || b.y2 < k.y1 || b.y1 > k.y2) continue;
    figure(s, f);
  }
}

void gitter(bool on, Kasten k) {
  k = schnitt(k, flaeche_kasten());
  if (k.leer()) return;
  const double sx = flaeche::x_px(flaeche::kGitter), sy = flaeche::y_px(flaeche::kGitter);
  if (!(sx >= 3 && sy >= 3)) return;  // a grid this fine would only grey the area
  const double nx = std::floor(flaeche::width_mm * 100 / flaeche::kGitter);
  const double ny = std::floor(flaeche::height_mm * 100 / flaeche::kGitter);
  const int i0 = static_cast<int>(std::max(0.0, std::ceil((k.x1 - 0.5) / sx)));
  const int i1 = static_cast<int>(std::min(nx, std::floor((k.x2 + 0.5) / sx)));
  const int j0 = static_cast<int>(std::max(0.0, std::ceil((k.y1 - 0.5) / sy)));
  const int j1 = static_cast<int>(std::min(ny, std::floor((k.y2 + 0.5) / sy)));
  const int from = on ? kFlaeche : kPunkt, to = on ? kPunkt : kFlaeche;
  for (int j = j0; j <= j1; ++j) {
    int y = static_cast<int>(std::lround(j * sy));
    if (y < k.y1 || y > k.y2) continue;
    for (int i = i0; i <= i1; ++i) {
      int x = static_cast<int>(std::lround(i * sx));
      if (x < k.x1 || x > k.x2) continue;
      if (graph::get_pixel(x, y) == from) graph::put_pixel(x, y, to);
    }
  }
}

void linie_pixel(double x1, double y1, double x2, double y2, std::vector<Pixel>& out) {
  segment(Collect{out}, x1, y1, x2, y2);
}

void rechteck_pixel(double x1, double y1, double x2, double y2, std::vector<Pixel>& out) {
  rectangle(Collect{out}, x1, y1, x2, y2);
}

void ellipse_pixel(double cx, double cy, double rx, double ry, bool arc, double a1, double a2,
                   std::vector<Pixel>& out) {
  ellipse(Collect{out}, cx, cy, rx, ry, arc, a1, a2);
}

void band_zeigen(const std::vector<Pixel>& pixels) {
  band_weg();
  if (g_band.w != area_w || g_band.h != area_h) {
    g_band.w = area_w;
    g_band.h = area_h;
    g_band.held.assign(static_cast<size_t>(area_w) * area_h, 0);
  }
  for (const Pixel& p : pixels) {
    if (!on_area(p.x, p.y)) continue;
    uint8_t& held = g_band.held[static_cast<size_t>(p.y) * area_w + p.x];
    if (held) continue;
    held = 1;
    int c = graph::get_pixel(p.x, p.y);
    g_band.pixels.push_back(p);
    g_band.old.push_back(static_cast<uint8_t>(c));
    graph::put_pixel(p.x, p.y, c ^ 15);
  }
}

void band_weg() {
  for (size_t i = g_band.pixels.size(); i-- > 0;) {
    const Pixel& p = g_band.pixels[i];
    graph::put_pixel(p.x, p.y, g_band.old[i]);
    g_band.held[static_cast<size_t>(p.y) * g_band.w + p.x] = 0;
  }
  g_band.pixels.clear();
  g_band.old.clear();
}

bool band_sichtbar() { return !g_band.pixels.empty(); }

void reset() { g_band = Band{}; }

}  // namespace figur
