#include "programs/tablet/figur.h"

#include <algorithm>
#include <cmath>

#include "platform/graph/graph.h"
#include "programs/tablet/auswahl.h"
#include "programs/tablet/flaeche.h"
#include "programs/tablet/geometrie.h"
#include "programs/tablet/suchnetz.h"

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

// The pixels that show the area: figures are clipped to them.
ansicht::Bereich g_clip;
// Circles and arcs are cut to this part of it: their pixels lie where they
// lie whatever the cut, so that a box drawn anew needs only its own (a
// line's do not: it is cut to the area alone).
ansicht::Bereich g_rund;
void clip_fit() { g_rund = g_clip = ansicht::flaeche(flaeche::view); }

bool on_area(int x, int y) { return x >= g_rund.x1 && y >= g_rund.y1 && x <= g_rund.x2 && y <= g_rund.y2; }

double px_x(double mm) { return ansicht::px_x(flaeche::view, mm); }
double px_y(double mm) { return ansicht::px_y(flaeche::view, mm); }
double px_r(double mm) { return mm * flaeche::view.scale; }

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
  clip_fit();
  if (g_layer.w == area_w && g_layer.h == area_h) return;
  g_layer.w = area_w;
  g_layer.h = area_h;
  g_layer.px.assign(static_cast<size_t>(area_w) * area_h, kFlaeche);
}

// Pixel output of the rasterizers (only pixels on the area reach them):
// into the layer, into the layer and onto the screen, or into a list for
// the rubber band.
// ToLayer holds the layer's place and width itself and takes its values
// into locals before a loop: a store of a byte may change any memory as
// far as the compiler knows, so a value read through a global or a
// reference would be read anew after every pixel.
struct ToLayer {
  uint8_t color;
  uint8_t* px = g_layer.px.data();
  ptrdiff_t w = g_layer.w;
  explicit ToLayer(uint8_t c) : color(c) {}
  void pixel(int x, int y) const { px[y * w + x] = color; }
  // The pixels of bresenham, a step of the place at a time.
  void line(int x1, int y1, int x2, int y2) const {
    const uint8_t c = color;
    const ptrdiff_t stride = w;
    uint8_t* p = px + y1 * stride + x1;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const ptrdiff_t sy = y2 >= y1 ? stride : -stride;
    int err = dx - dy;
    // The long axis steps every time (bresenham takes max(dx, dy) steps),
    // the other as bresenham decides.
    if (dx >= dy) {
      for (int n = dx; n > 0; --n) {
        *p = c;
        const int e2 = 2 * err;
        err -= dy, p += sx;
        if (e2 < dx) err += dx, p += sy;
      }
    } else {
      for (int n = dy; n > 0; --n) {
        *p = c;
        const int e2 = 2 * err;
        err += dx, p += sy;
        if (e2 > -dy) err -= dy, p += sx;
      }
    }
    *p = c;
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
  if (g_clip.x1 > g_clip.x2 || g_clip.y1 > g_clip.y2) return;
  const double lo_x = g_clip.x1, lo_y = g_clip.y1, hi_x = g_clip.x2, hi_y = g_clip.y2;
  double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - lo_x, hi_x - x1, y1 - lo_y, hi_y - y1};
  // A segment wholly inside keeps t0 = 0 and t1 = 1 (the loop below would
  // give just these).
  const bool innen =
      x1 >= lo_x && x1 <= hi_x && x2 >= lo_x && x2 <= hi_x && y1 >= lo_y && y1 <= hi_y && y2 >= lo_y && y2 <= hi_y;
  for (int i = innen ? 4 : 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  auto fix = [](double v, double lo, double hi) { return static_cast<int>(std::clamp(v, lo, hi) + 0.5); };
  out.line(fix(x1 + t0 * dx, lo_x, hi_x), fix(y1 + t0 * dy, lo_y, hi_y), fix(x1 + t1 * dx, lo_x, hi_x),
           fix(y1 + t1 * dy, lo_y, hi_y));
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
  // A full circle needs no rays (and no sines to find them).
  ArcTest(bool on, double a1, double a2)
      : arc(on),
        sx(on ? std::cos(a1 * kPi / 180) : 1),
        sy(on ? std::sin(a1 * kPi / 180) : 0),
        ex(on ? std::cos(a2 * kPi / 180) : 1),
        ey(on ? std::sin(a2 * kPi / 180) : 0),
        kx(1 / flaeche::view.scale),
        ky(1 / flaeche::view.scale),
        wide(a2 - a1 > 180) {}
  // x, y: the offset from the centre in pixels, y downwards.
  bool on(double x, double y) const {
    x *= kx;
    y *= -ky;
    double from_s = sx * y - sy * x, to_e = x * ey - y * ex;
    return wide ? !(from_s < 0 && to_e < 0) : from_s >= 0 && to_e >= 0;
  }
  // on() of the four offsets (dx, -dy), (-dx, -dy), (-dx, dy), (dx, dy),
  // from the products of one: a change of sign changes a product or a
  // difference exactly, and only the signs of the results count (which a
  // zero's sign does not change).
  void vier(int dx, int dy, bool* out) const {
    const double a = dx * kx, b = dy * ky;
    const double p = sx * b, q = sy * a, s = a * ey, t = b * ex;
    auto liegt = [&](double from_s, double to_e) {
      return wide ? !(from_s < 0 && to_e < 0) : from_s >= 0 && to_e >= 0;
    };
    out[0] = liegt(p - q, s - t);    // x = a, y = b
    out[1] = liegt(p + q, -s - t);   // x = -a, y = b
    out[2] = liegt(-p + q, -s + t);  // x = -a, y = -b
    out[3] = liegt(-p - q, s + t);   // x = a, y = -b
  }
};

// Calls f(i) for every i from 0 to last for which z + i or z - i lies from
// lo to hi (for every i when nothing is cut).
template <bool kClip, class F>
void gespiegelt(int z, int lo, int hi, int last, const F& f) {
  if (!kClip) {
    for (int i = 0; i <= last; ++i) f(i);
    return;
  }
  int a1 = std::max(0, lo - z), b1 = std::min(last, hi - z);
  int a2 = std::max(0, z - hi), b2 = std::min(last, z - lo);
  if (a1 > b1) {
    a1 = a2;
    b1 = b2;
    a2 = 1;
    b2 = 0;
  } else if (a2 <= b2 && a2 <= b1 + 1 && b2 + 1 >= a1) {
    a1 = std::min(a1, a2);
    b1 = std::max(b1, b2);
    a2 = 1;
    b2 = 0;
  }
  for (int i = a1; i <= b1; ++i) f(i);
  for (int i = a2; i <= b2; ++i) f(i);
}

// An ellipse of ordinary size around a whole pixel, a quarter computed and
// mirrored into the other three; cut, only the columns and rows of the cut.
template <bool kClip, bool kArc, class Out>
void quarters(const Out& to, int X, int Y, double rx, double ry, double col_k, double row_k, const ArcTest& arc) {
  // Copies, which the pixels' stores cannot change (see ToLayer).
  const Out out = to;
  const ArcTest test = arc;
  const ansicht::Bereich c = g_rund;
  auto put = [&](int px, int py) __attribute__((always_inline)) {
    if (kClip && !(px >= c.x1 && py >= c.y1 && px <= c.x2 && py <= c.y2)) return;
    if (kArc && !test.on(px - X, py - Y)) return;
    out.pixel(px, py);
  };
  // The four mirrored pixels, in this order: whether each column and row
  // lies on the area is tested once, the arc's test of the four together.
  auto quad = [&](int dx, int dy) __attribute__((always_inline)) {
    const int xr = X + dx, xl = X - dx, yo = Y - dy, yu = Y + dy;
    bool r = true, l = true, o = true, u = true;
    if (kClip) {
      r = xr >= c.x1 && xr <= c.x2;
      l = xl >= c.x1 && xl <= c.x2;
      o = yo >= c.y1 && yo <= c.y2;
      u = yu >= c.y1 && yu <= c.y2;
    }
    bool on[4] = {true, true, true, true};
    if (kArc) test.vier(dx, dy, on);
    if (r && o && on[0]) out.pixel(xr, yo);
    if (l && o && on[1]) out.pixel(xl, yo);
    if (l && u && on[2]) out.pixel(xl, yu);
    if (r && u && on[3]) out.pixel(xr, yu);
  };
  if (rx < 0.5 && ry < 0.5) {
    put(X, Y);
    return;
  }
  if (rx > 0) {
    const int last = static_cast<int>(std::min(rx, std::floor(col_k) + 1));
    gespiegelt<kClip>(X, c.x1, c.x2, last, [&](int i) {
      double u = i / rx;
      quad(i, rnd(ry * std::sqrt(std::max(0.0, 1 - u * u))));
    });
  }
  if (ry > 0) {
    const int last = static_cast<int>(std::min(ry, std::floor(row_k) + 1));
    gespiegelt<kClip>(Y, c.y1, c.y2, last, [&](int j) {
      double v = j / ry;
      quad(rnd(rx * std::sqrt(std::max(0.0, 1 - v * v))), j);
    });
  }
}

// A large ellipse, by the columns and rows of the area alone: where it runs
// flatter than 45 degrees (col_k from the centre) by columns, else by rows.
template <class Out>
void ueber_die_flaeche(const Out& out, double cx, double cy, double rx, double ry, double col_k, double row_k,
                       const ArcTest& test) {
  const ansicht::Bereich c = g_rund;
  auto plot = [&](int px, int py) {
    if (!on_area(px, py)) return;
    if (test.arc && !test.on(px - cx, py - cy)) return;
    out.pixel(px, py);
  };
  // A point of a column (row) whose other coordinate may lie far off.
  auto at_column = [&](int x, double y) {
    if (y >= c.y1 - 0.5 && y < c.y2 + 0.5) plot(x, rnd(y));
  };
  auto at_row = [&](int y, double x) {
    if (x >= c.x1 - 0.5 && x < c.x2 + 0.5) plot(rnd(x), y);
  };
  {
    int a = static_cast<int>(std::max<double>(c.x1, std::ceil(cx - col_k) - 1));
    int b = static_cast<int>(std::min<double>(c.x2, std::floor(cx + col_k) + 1));
    for (int x = a; x <= b; ++x) {
      double u = (x - cx) / rx;
      if (u * u > 1) continue;
      double dy = ry * std::sqrt(1 - u * u);
      at_column(x, cy - dy);
      at_column(x, cy + dy);
    }
  }
  {
    int a = static_cast<int>(std::max<double>(c.y1, std::ceil(cy - row_k) - 1));
    int b = static_cast<int>(std::min<double>(c.y2, std::floor(cy + row_k) + 1));
    for (int y = a; y <= b; ++y) {
      double v = (y - cy) / ry;
      if (v * v > 1) continue;
      double dx = rx * std::sqrt(1 - v * v);
      at_row(y, cx - dx);
      at_row(y, cx + dx);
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
  const ansicht::Bereich c = g_rund;
  if (c.x1 > c.x2 || c.y1 > c.y2) return;
  if (cx + rx < c.x1 - 1 || cx - rx > c.x2 + 1 || cy + ry < c.y1 - 1 || cy - ry > c.y2 + 1) return;
  // An area lying wholly inside the ellipse sees nothing of it.
  auto inside = [&](double x, double y) {
    double u = (x - cx) / (rx - 1), v = (y - cy) / (ry - 1);
    return rx > 1 && ry > 1 && u * u + v * v < 1;
  };
  if (inside(c.x1, c.y1) && inside(c.x2, c.y1) && inside(c.x1, c.y2) && inside(c.x2, c.y2)) return;

  const ArcTest test(arc && a2 - a1 < 360, a1, a2);
  const double d = std::sqrt(rx * rx + ry * ry);
  // Where the ellipse runs at 45 degrees: columns inside, rows outside.
  const double col_k = d > 0 ? rx * rx / d : 0, row_k = d > 0 ? ry * ry / d : 0;

  if (rx <= kQuarterLimit && ry <= kQuarterLimit) {
    // The rejection above keeps the centre within a few thousand pixels.
    const int X = static_cast<int>(std::floor(cx + 0.5)), Y = static_cast<int>(std::floor(cy + 0.5));
    const bool clip = X - rx - 1 < c.x1 || Y - ry - 1 < c.y1 || X + rx + 1 > c.x2 || Y + ry + 1 > c.y2;
    if (clip && test.arc) quarters<true, true>(out, X, Y, rx, ry, col_k, row_k, test);
    else if (clip) quarters<true, false>(out, X, Y, rx, ry, col_k, row_k, test);
    else if (test.arc) quarters<false, true>(out, X, Y, rx, ry, col_k, row_k, test);
    else quarters<false, false>(out, X, Y, rx, ry, col_k, row_k, test);
    return;
  }

  ueber_die_flaeche(out, cx, cy, rx, ry, col_k, row_k, test);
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
      ellipse(out, px_x(f.n[0]), px_y(f.n[1]), px_r(f.n[2]), px_r(f.n[2]), false, 0, 0);
      break;
    case Art::kBogen: {
      // An arc whose end angle is below its start angle is the same arc
      // taken the other way round.
      double a1 = std::min(f.n[2], f.n[3]), a2 = std::max(f.n[2], f.n[3]);
      ellipse(out, px_x(f.n[0]), px_y(f.n[1]), px_r(f.r), px_r(f.r), true, a1, a2);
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

Kasten flaeche_kasten() {
  const ansicht::Bereich b = ansicht::flaeche(flaeche::view);
  return {b.x1, b.y1, b.x2, b.y2};
}

Kasten ansicht_kasten() { return {0, 0, area_w - 1, area_h - 1}; }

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

Kasten kasten_gewaehlt(const Figur& f) {
  Kasten k = kasten(f);
  if (k.leer()) return k;
  return {k.x1 - kGriff, k.y1 - kGriff, k.x2 + kGriff, k.y2 + kGriff};
}

Kasten vereint(Kasten a, Kasten b) {
  if (a.leer()) return b;
  if (b.leer()) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

namespace {

// Calls f(x, y) for every pixel of the grid's dots in the box.
// The grid counts from the lower left corner, as the user sees the area:
// dot (i, j) stands i grid steps right of it and j above it. Where the dots
// lie far apart (zoomed in) each is a small cross, so that it shows on an
// underlay too.
template <class F>
void grid_points(Kasten k, const F& f) {
  k = schnitt(k, flaeche_kasten());
  if (k.leer()) return;
  const ansicht::Ansicht& v = flaeche::view;
  const double step = flaeche::kGitter / 100.0 * v.scale;
  if (!(step >= 3)) return;  // a grid this fine would only grey the area
  const int arm = step >= 24 ? 1 : 0;
  const double nx = std::floor(flaeche::width_mm * 100 / flaeche::kGitter);
  const double ny = std::floor(flaeche::height_mm * 100 / flaeche::kGitter);
  // Row of the lower edge: the area's height below its top.
  const double x0 = v.ox, y0 = ansicht::px_y(v, flaeche::gezeigt_y(0) / 100.0);
  const int i0 = static_cast<int>(std::max(0.0, std::ceil((k.x1 - arm - 0.5 - x0) / step)));
  const int i1 = static_cast<int>(std::min(nx, std::floor((k.x2 + arm + 0.5 - x0) / step)));
  const int j0 = static_cast<int>(std::max(0.0, std::ceil((y0 - k.y2 - arm - 0.5) / step)));
  const int j1 = static_cast<int>(std::min(ny, std::floor((y0 - k.y1 + arm + 0.5) / step)));
  auto put = [&](int x, int y) {
    if (x >= k.x1 && x <= k.x2 && y >= k.y1 && y <= k.y2) f(x, y);
  };
  for (int j = j0; j <= j1; ++j) {
    const int y = static_cast<int>(std::floor(y0 - j * step + 0.5));
    for (int i = i0; i <= i1; ++i) {
      const int x = static_cast<int>(std::floor(x0 + i * step + 0.5));
      put(x, y);
      if (arm) {
        put(x - 1, y);
        put(x + 1, y);
        put(x, y - 1);
        put(x, y + 1);
      }
    }
  }
}

// A handle's square around a pixel, drawn into the layer within the box.
void griff(Kasten k, int x, int y) {
  k = schnitt(k, flaeche_kasten());
  for (int d = -kGriff; d <= kGriff; ++d) {
    const int pts[4][2] = {{x + d, y - kGriff}, {x + d, y + kGriff}, {x - kGriff, y + d}, {x + kGriff, y + d}};
    for (const auto& p : pts)
      if (p[0] >= k.x1 && p[0] <= k.x2 && p[1] >= k.y1 && p[1] <= k.y2) g_layer.at(p[0], p[1]) = kGewaehlt;
  }
}

// The pixels of a figure's handles (those not far off the view).
void griff_pixel(const Figur& f, std::vector<Pixel>& out) {
  std::vector<geometrie::P> punkte;
  geometrie::griffe(f, punkte);
  for (const geometrie::P& p : punkte) {
    const double x = px_x(p.x), y = px_y(p.y);
    if (x > -1e4 && x < 1e4 && y > -1e4 && y < 1e4)
      out.push_back({static_cast<int16_t>(rnd(x + 1e4) - 10000), static_cast<int16_t>(rnd(y + 1e4) - 10000)});
  }
}

// The chosen records over the others, and their handles while few are
// chosen.
void gewaehlte_zeichnen(Kasten k) {
  const ToLayer out(kGewaehlt);
  const bool griffe = auswahl::anzahl() <= kGriffeHoechstens;
  std::vector<Pixel> punkte;
  for (uint32_t i : auswahl::liste()) {
    if (!zeichnung::da(i)) continue;
    const Figur f = zeichnung::figur(i);
    Kasten b = griffe ? kasten_gewaehlt(f) : kasten(f);
    if (b.x2 < k.x1 || b.x1 > k.x2 || b.y2 < k.y1 || b.y1 > k.y2) continue;
    figure(out, f);
    if (!griffe) continue;
    punkte.clear();
    griff_pixel(f, punkte);
    for (const Pixel& p : punkte) griff(k, p.x, p.y);
  }
}

// The screen over the box from the layer, in one step.
void mend_screen(Kasten k) {
  graph::put_pixels(k.x1, k.y1, k.x2 - k.x1 + 1, k.y2 - k.y1 + 1, &g_layer.at(k.x1, k.y1), g_layer.w);
}

}  // namespace

void zeichnen(const Figur& f) {
  layer_fit();
  if (schnitt(kasten(f), flaeche_kasten()).leer()) return;
  figure(ToScreen{kStrich}, f);
}

void neu_zeichnen(Kasten k) {
  layer_fit();
  k = schnitt(k, ansicht_kasten());
  if (k.leer()) return;
  const Kasten a = flaeche_kasten();
  for (int y = k.y1; y <= k.y2; ++y) {
    uint8_t* row = &g_layer.at(0, y);
    const bool on = y >= a.y1 && y <= a.y2;
    for (int x = k.x1; x <= k.x2; ++x) row[x] = on && x >= a.x1 && x <= a.x2 ? kFlaeche : kRand;
  }
  if (g_layer.gitter) grid_points(k, [](int x, int y) { g_layer.at(x, y) = kPunkt; });
  // A record drawn whole changes no pixel outside the box: every figure
  // there is drawn already.
  const ToLayer out(kStrich);
  const bool waehlt = auswahl::anzahl() > 0;
  // A box that holds the whole area needs no look at where a record lies:
  // its figure is cut to the area anyway.
  const Kasten flaeche = flaeche_kasten();
  const bool alles = k.x1 <= flaeche.x1 && k.y1 <= flaeche.y1 && k.x2 >= flaeche.x2 && k.y2 >= flaeche.y2;
  auto zeichne = [&](size_t i) {
    if (!zeichnung::da(i) || (waehlt && auswahl::gewaehlt(i))) return;
    const Figur f = zeichnung::figur(i);
    if (!alles) {
      Kasten b = kasten(f);
      if (b.x2 < k.x1 || b.x1 > k.x2 || b.y2 < k.y1 || b.y1 > k.y2) return;
    }
    figure(out, f);
  };
  g_rund = {std::max(g_clip.x1, k.x1), std::max(g_clip.y1, k.y1), std::min(g_clip.x2, k.x2), std::min(g_clip.y2, k.y2)};
  // A box of a small part of the area takes its records from the search
  // grid; a larger one looks at every record, which costs no more.
  const double px_mm2 = flaeche::view.scale * flaeche::view.scale;
  const double box_mm2 = static_cast<double>(k.x2 - k.x1 + 1) * (k.y2 - k.y1 + 1) / px_mm2;
  if (box_mm2 * 2 < flaeche::width_mm * flaeche::height_mm) {
    // Pixels to millimetres, with the room kasten adds around a figure.
    const double rand = 2 + kGriff;
    static std::vector<uint32_t> nrs;
    suchnetz::im_kasten(ansicht::mm_x(flaeche::view, k.x1 - rand), ansicht::mm_y(flaeche::view, k.y1 - rand),
                        ansicht::mm_x(flaeche::view, k.x2 + rand), ansicht::mm_y(flaeche::view, k.y2 + rand), nrs);
    for (uint32_t i : nrs) zeichne(i);
  } else {
    const size_t n = zeichnung::anzahl();
    for (size_t i = 0; i < n; ++i) zeichne(i);
  }
  if (waehlt) gewaehlte_zeichnen(k);
  g_rund = g_clip;
  mend_screen(k);
}

void markieren(size_t nr, bool an) {
  layer_fit();
  if (!zeichnung::da(nr)) return;
  const Figur f = zeichnung::figur(nr);
  const Kasten k = schnitt(kasten(f), flaeche_kasten());
  if (!k.leer()) {
    figure(ToScreen{static_cast<uint8_t>(an ? kGewaehlt : kStrich)}, f);
    // Chosen figures across it keep their colour where they cross it.
    if (!an && auswahl::anzahl() > 0) {
      for (uint32_t i : auswahl::liste()) {
        const Figur g = zeichnung::figur(i);
        if (zeichnung::da(i) && !schnitt(kasten(g), k).leer()) figure(ToScreen{kGewaehlt}, g);
      }
    }
  }
  if (auswahl::anzahl() + (an ? 0 : 1) > kGriffeHoechstens) return;  // no handles shown, none shown before
  std::vector<Pixel> punkte;
  griff_pixel(f, punkte);
  for (const Pixel& p : punkte) {
    const Kasten g{p.x - kGriff, p.y - kGriff, p.x + kGriff, p.y + kGriff};
    if (!an) {
      neu_zeichnen(g);
      continue;
    }
    griff(g, p.x, p.y);
    const Kasten m = schnitt(g, flaeche_kasten());
    if (!m.leer()) mend_screen(m);
  }
}

void gitter(bool on) {
  layer_fit();
  g_layer.gitter = on;
  const uint8_t from = on ? kFlaeche : kPunkt, to = on ? kPunkt : kFlaeche;
  grid_points(ansicht_kasten(), [&](int x, int y) {
    if (g_layer.at(x, y) != from) return;
    g_layer.at(x, y) = to;
    graph::put_pixel(x, y, to);
  });
}

void figur_pixel(const Figur& f, std::vector<Pixel>& out) {
  clip_fit();
  figure(Collect{out}, f);
}

void linie_pixel(double x1, double y1, double x2, double y2, std::vector<Pixel>& out) {
  clip_fit();
  segment(Collect{out}, x1, y1, x2, y2);
}

void rechteck_pixel(double x1, double y1, double x2, double y2, std::vector<Pixel>& out) {
  clip_fit();
  rectangle(Collect{out}, x1, y1, x2, y2);
}

void ellipse_pixel(double cx, double cy, double rx, double ry, bool arc, double a1, double a2,
                   std::vector<Pixel>& out) {
  clip_fit();
  ellipse(Collect{out}, cx, cy, rx, ry, arc, a1, a2);
}

void band_zeigen(const std::vector<Pixel>& pixels) {
  band_weg();
  clip_fit();
  if (g_band.w != area_w || g_band.h != area_h) {
    g_band.w = area_w;
    g_band.h = area_h;
    g_band.held.assign(static_cast<size_t>(area_w) * area_h, 0);
  }
  for (const Pixel& p : pixels) {
    if (p.x < 0 || p.y < 0 || p.x >= area_w || p.y >= area_h) continue;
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
