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

// Bresenham's line, pixel by pixel.
template <class Plot>
void bresenham(int x1, int y1, int x2, int y2, const Plot& plot) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int err = dx - dy;
  for (;;) {
    plot(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 > -dy) err -= dy, x1 += sx;
    if (e2 < dx) err += dx, y1 += sy;
  }
}

// The drawing as it stands on the area, one colour a pixel: the figures
// are drawn here, and the screen is mended from it, so that a redraw costs
// one graphics call per run of equal pixels instead of one per pixel.
struct Layer {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  bool gitter = false;
  uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
} g_layer;

void layer_fit() {
  if (g_layer.w == area_w && g_layer.h == area_h) return;
  g_layer.w = area_w;
  g_layer.h = area_h;
  g_layer.px.assign(static_cast<size_t>(area_w) * area_h, kFlaeche);
}

// Pixel output of the rasterizers (only pixels on the area reach them):
// into the layer, into the layer and onto the screen, or into a list for
// the rubber band.
struct ToLayer {
  uint8_t color;
  void pixel(int x, int y) const { g_layer.at(x, y) = color; }
  void line(int x1, int y1, int x2, int y2) const {
    bresenham(x1, y1, x2, y2, [this](int x, int y) { pixel(x, y); });
  }
};

struct ToScreen {
  uint8_t color;
  void pixel(int x, int y) const {
    g_layer.at(x, y) = color;
    graph::put_pixel(x, y, color);
  }
  void line(int x1, int y1, int x2, int y2) const {
    bresenham(x1, y1, x2, y2, [this](int x, int y) { pixel(x, y); });
  }
};

struct Collect {
  std::vector<Pixel>& out;
  void pixel(int x, int y) const { out.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)}); }
  void line(int x1, int y1, int x2, int y2) const {
    bresenham(x1, y1, x2, y2, [this](int x, int y) { pixel(x, y); });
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
  auto fix = [](double v, double hi) { return static_cast<int>(std::clamp(v, 0.0, hi) + 0.5); };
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

// The arc from the start ray s counter-clockwise to the end ray e, in
// millimetre proportions: a point lies on it when it is not clockwise of s
// and not counter-clockwise of e (for a sweep above 180 degrees: when it is
// not between e and s).
struct ArcTest {
  bool arc;
  double sx, sy, ex, ey, kx, ky;
  bool wide;
  ArcTest(bool on, double a1, double a2)
      : arc(on),
        sx(std::cos(a1 * kPi / 180)),
        sy(std::sin(a1 * kPi / 180)),
        ex(std::cos(a2 * kPi / 180)),
        ey(std::sin(a2 * kPi / 180)),
        kx(flaeche::width_mm / area_w),
        ky(flaeche::height_mm / area_h),
        wide(a2 - a1 > 180) {}
  // x, y: the offset from the centre in pixels, y downwards.
  bool on(double x, double y) const {
    x *= kx;
    y *= -ky;
    double from_s = sx * y - sy * x, to_e = x * ey - y * ex;
    return wide ? !(from_s < 0 && to_e < 0) : from_s >= 0 && to_e >= 0;
  }
};

// An ellipse of ordinary size around a whole pixel, a quarter computed and
// mirrored into the other three.
template <bool kClip, bool kArc, class Out>
void quarters(const Out& out, int X, int Y, double rx, double ry, double col_k, double row_k, const ArcTest& test) {
  auto put = [&](int px, int py) __attribute__((always_inline)) {
    if (kClip && !on_area(px, py)) return;
    if (kArc && !test.on(px - X, py - Y)) return;
    out.pixel(px, py);
  };
  auto quad = [&](int dx, int dy) __attribute__((always_inline)) {
    put(X + dx, Y - dy);
    put(X - dx, Y - dy);
    put(X - dx, Y + dy);
    put(X + dx, Y + dy);
  };
  if (rx < 0.5 && ry < 0.5) {
    put(X, Y);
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
}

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

  const ArcTest test(arc && a2 - a1 < 360, a1, a2);
  const double d = std::sqrt(rx * rx + ry * ry);
  // Where the ellipse runs at 45 degrees: columns inside, rows outside.
  const double col_k = d > 0 ? rx * rx / d : 0, row_k = d > 0 ? ry * ry / d : 0;

  if (rx <= kQuarterLimit && ry <= kQuarterLimit) {
    // The rejection above keeps the centre within a few thousand pixels.
    const int X = static_cast<int>(std::floor(cx + 0.5)), Y = static_cast<int>(std::floor(cy + 0.5));
    const bool clip = X - rx - 1 < 0 || Y - ry - 1 < 0 || X + rx + 1 > area_w - 1 || Y + ry + 1 > area_h - 1;
    if (clip && test.arc) quarters<true, true>(out, X, Y, rx, ry, col_k, row_k, test);
    else if (clip) quarters<true, false>(out, X, Y, rx, ry, col_k, row_k, test);
    else if (test.arc) quarters<false, true>(out, X, Y, rx, ry, col_k, row_k, test);
    else quarters<false, false>(out, X, Y, rx, ry, col_k, row_k, test);
    return;
  }

  auto plot = [&](int px, int py) {
    if (!on_area(px, py)) return;
    if (test.arc && !test.on(px - cx, py - cy)) return;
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

namespace {

// Calls f(x, y) for every grid point in the box.
template <class F>
void grid_points(Kasten k, const F& f) {
  const double sx = flaeche::x_px(flaeche::kGitter), sy = flaeche::y_px(flaeche::kGitter);
  if (!(sx >= 3 && sy >= 3)) return;  // a grid this fine would only grey the area
  const double nx = std::floor(flaeche::width_mm * 100 / flaeche::kGitter);
  const double ny = std::floor(flaeche::height_mm * 100 / flaeche::kGitter);
  const int i0 = static_cast<int>(std::max(0.0, std::ceil((k.x1 - 0.5) / sx)));
  const int i1 = static_cast<int>(std::min(nx, std::floor((k.x2 + 0.5) / sx)));
  const int j0 = static_cast<int>(std::max(0.0, std::ceil((k.y1 - 0.5) / sy)));
  const int j1 = static_cast<int>(std::min(ny, std::floor((k.y2 + 0.5) / sy)));
  for (int j = j0; j <= j1; ++j) {
    int y = rnd(j * sy);
    if (y < k.y1 || y > k.y2) continue;
    for (int i = i0; i <= i1; ++i) {
      int x = rnd(i * sx);
      if (x >= k.x1 && x <= k.x2) f(x, y);
    }
  }
}

// The screen over the box from the layer, a bar per run of equal pixels.
void mend_screen(Kasten k) {
  int fill = -1;
  for (int y = k.y1; y <= k.y2; ++y) {
    const uint8_t* row = &g_layer.px[static_cast<size_t>(y) * g_layer.w];
    for (int x = k.x1; x <= k.x2;) {
      int e = x;
      while (e < k.x2 && row[e + 1] == row[x]) ++e;
      if (row[x] != fill) graph::set_fill_style_solid(fill = row[x]);
      graph::bar(x, y, e, y);
      x = e + 1;
    }
  }
}

}  // namespace

void zeichnen(const Figur& f) {
  layer_fit();
  if (schnitt(kasten(f), flaeche_kasten()).leer()) return;
  figure(ToScreen{kStrich}, f);
}

void neu_zeichnen(Kasten k) {
  layer_fit();
  k = schnitt(k, flaeche_kasten());
  if (k.leer()) return;
  for (int y = k.y1; y <= k.y2; ++y) std::fill_n(&g_layer.at(k.x1, y), k.x2 - k.x1 + 1, static_cast<uint8_t>(kFlaeche));
  if (g_layer.gitter) grid_points(k, [](int x, int y) { g_layer.at(x, y) = kPunkt; });
  // A record drawn whole changes no pixel outside the box: every figure
  // there is drawn already.
  const ToLayer out{kStrich};
  for (const Figur& f : zeichnung::figuren) {
    Kasten b = kasten(f);
    if (b.x2 < k.x1 || b.x1 > k.x2 || b.y2 < k.y1 || b.y1 > k.y2) continue;
    figure(out, f);
  }
  mend_screen(k);
}

void gitter(bool on) {
  layer_fit();
  g_layer.gitter = on;
  const uint8_t from = on ? kFlaeche : kPunkt, to = on ? kPunkt : kFlaeche;
  grid_points(flaeche_kasten(), [&](int x, int y) {
    if (g_layer.at(x, y) != from) return;
    g_layer.at(x, y) = to;
    graph::put_pixel(x, y, to);
  });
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

void reset() {
  g_band = Band{};
  g_layer = Layer{};
}

}  // namespace figur
