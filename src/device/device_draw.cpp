// The device kernel's drawing: lines, the current point, rectangles, circles
// and arcs, as driver moves and draws (vector) or pixels of page memory
// (raster).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "common/runtime.h"
#include "device/device.h"

namespace device {

namespace {

// ---- Sine and cosine of whole degrees -------------------------------------
//
// Each entry is the true value rounded once to double. The sines of 0 to 90
// degrees are summed as series in a type of at least 113 bits of mantissa,
// so the one rounding to double is correct; the rest of the circle follows by
// symmetry, which keeps the quadrant values and the multiples of 30 degrees
// exact (sin 30 = 0.5, not 0.49999999999999994 as sin(30 * pi / 180) gives).

#if LDBL_MANT_DIG >= 113
using Wide = long double;
#else
using Wide = __float128;
#endif

// pi as the sum of three doubles: about 160 bits.
Wide wide_pi() {
  return static_cast<Wide>(0x1.921fb54442d18p+1) + static_cast<Wide>(0x1.1a62633145c07p-53) +
         static_cast<Wide>(-0x1.f1976b7ed8fbcp-109);
}

Wide series_sin(Wide x) {
  Wide term = x, sum = x, x2 = x * x;
  for (int k = 1; k < 40; ++k) {
    term = -term * x2 / static_cast<Wide>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

Wide series_cos(Wide x) {
  Wide term = 1, sum = 1, x2 = x * x;
  for (int k = 1; k < 40; ++k) {
    term = -term * x2 / static_cast<Wide>((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}

struct Tables {
  double sin[360];
  double cos[360];
  Tables() {
    double q[91];  // sine of 0 .. 90 degrees
    const Wide rad = wide_pi() / 180;
    for (int a = 0; a <= 90; ++a) {
      // The smaller argument converges faster and keeps the error tiny.
      Wide v = a <= 45 ? series_sin(a * rad) : series_cos((90 - a) * rad);
      q[a] = static_cast<double>(v);
    }
    q[0] = 0.0;
    q[30] = 0.5;
    q[90] = 1.0;
    for (int a = 0; a < 360; ++a) {
      int r = a % 180;
      double s = r <= 90 ? q[r] : q[180 - r];
      sin[a] = a < 180 ? s : (r == 0 ? 0.0 : -s);
    }
    for (int a = 0; a < 360; ++a) cos[a] = sin[(a + 90) % 360];
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// ---- Rotation and the vector side ------------------------------------------

// A rotated page turns (x, y) into (width - y - 1, x).
void map_point(const detail::State& g, int32_t& x, int32_t& y) {
  if (!g.rotated) return;
  int32_t nx = static_cast<int32_t>(g.width) - y - 1;
  y = x;
  x = nx;
}

int16_t flip_height(const detail::State& g) { return g.rotated ? g.width : g.height; }

void send_move(Device& d, int32_t x, int32_t y) {
  map_point(d.s, x, y);
  adi::adi_move(*d.call, rt::sat16(x), rt::sat16(y), flip_height(d.s));
}

void send_draw(Device& d, int32_t x, int32_t y) {
  map_point(d.s, x, y);
  adi::adi_draw(*d.call, rt::sat16(x), rt::sat16(y), flip_height(d.s));
}

// A patterned vector line: the dash phase counts device units along the
// lines since the last move-to, modulo the sixth breakpoint; the stretches
// below the first, between the second and third and between the fourth and
// fifth breakpoint are drawn.
void dashed_line_to(Device& d, int16_t x, int16_t y) {
  detail::State& g = d.s;
  const int16_t* bp = g.dash;
  double period = bp[5];
  double x0 = g.cur_x, y0 = g.cur_y;
  double dx = x - x0, dy = y - y0;
  double len = std::hypot(dx, dy);
  if (period <= 0) {
    send_draw(d, x, y);
    return;
  }
  double t = 0;
  while (t < len) {
    double phase = std::fmod(g.dash_phase, period);
    bool ink = phase < bp[0] || (phase >= bp[1] && phase < bp[2]) || (phase >= bp[3] && phase < bp[4]);
    double next = period;
    for (int i = 0; i < 5; ++i) {
      if (bp[i] > phase) {
        next = bp[i];
        break;
      }
    }
    double step = std::fmin(next - phase, len - t);
    if (step <= 0) step = len - t;
    t += step;
    g.dash_phase = phase + step;
    int32_t px = rt::round32(x0 + dx * t / len), py = rt::round32(y0 + dy * t / len);
    if (ink) send_draw(d, px, py);
    else send_move(d, px, py);
  }
}

// ---- The raster side --------------------------------------------------------

bool pattern_ink(detail::State& g) {
  if (g.line_style == 0) return true;
  bool ink = (g.pattern[g.pat_byte] & (0x80 >> g.pat_bit)) != 0;
  if (++g.pat_bit > 7) {
    g.pat_bit = 0;
    if (++g.pat_byte > 12) g.pat_byte = 0;
  }
  return ink;
}

void set_limits(Device& d) {
  const detail::State& g = d.s;
  pagemem::mem_set_limits(*d.mem, g.band_first, g.band_last, g.width, g.height, g.clip_x1, g.clip_y1, g.clip_x2,
                          g.clip_y2, g.clip_on);
}

void note_lowest(detail::State& g, int32_t y) {
  if (y > g.lowest) g.lowest = rt::sat16(y);
}

// The steps of plot_line for a solid line that lies wholly inside the
// limits and the memory taken, with the byte and bit of each pixel kept as
// the line goes instead of computed and checked anew: the same pixels, a
// few instructions each. False (nothing drawn) for any other line.
template <uint16_t kMode>
void step_line(uint8_t* p, uint8_t mask, ptrdiff_t row_step, int32_t dx, int32_t dy, int32_t n, int32_t e) {
  auto put = [&] {
    if constexpr (kMode == pagemem::kModeToggle) *p ^= mask;
    else if constexpr (kMode == pagemem::kModeClear) *p &= static_cast<uint8_t>(~mask);
    else *p |= mask;
  };
  put();
  for (int32_t i = 0; i < n; ++i) {
    if (e < dx) {
      e += dy;
      mask = static_cast<uint8_t>(mask >> 1);
      if (!mask) {
        mask = 0x80;
        ++p;
      }
    }
    if (e >= dx) {
      e -= dx;
      p += row_step;
    }
    put();
  }
}

bool fast_line(pagemem::PageMemory& m, int32_t x, int32_t yb, int32_t eyb, int32_t dx, int32_t dy, int32_t ystep,
               int32_t n, int32_t e) {
  const pagemem::Limits& l = m.limits;
  const int64_t x_last = static_cast<int64_t>(x) + dx;  // the line runs from its left end
  const int64_t yb_top = std::min(yb, eyb), yb_bottom = std::max(yb, eyb);
  const int64_t top = yb_top + l.band_first, bottom = yb_bottom + l.band_first;
  if (x < 0 || yb_top < 0 || top < 0 || top < l.band_first || bottom > l.band_last || x_last > l.width - 1)
    return false;
  if (l.clip_on && (top < l.clip_y1 || bottom > l.clip_y2 || x < l.clip_x1 || x_last > l.clip_x2)) return false;
  if (!m.bitmap ||
      static_cast<uint64_t>(yb_bottom) * m.bytes_per_line + static_cast<uint64_t>(x_last) / 8 >= m.bitmap_size)
    return false;
  uint8_t* p = m.bitmap + static_cast<uint64_t>(yb) * m.bytes_per_line + static_cast<uint32_t>(x) / 8;
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (x % 8));
  const ptrdiff_t row_step = static_cast<ptrdiff_t>(ystep) * m.bytes_per_line;
  switch (m.write_mode) {
    case pagemem::kModeToggle:
      step_line<pagemem::kModeToggle>(p, mask, row_step, dx, dy, n, e);
      break;
    case pagemem::kModeClear:
      step_line<pagemem::kModeClear>(p, mask, row_step, dx, dy, n, e);
      break;
    default:
      step_line<pagemem::kModeSet>(p, mask, row_step, dx, dy, n, e);
      break;
  }
  return true;
}

// One line of pixels with integer steps, from its left end.
void plot_line(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  detail::State& g = d.s;
  pagemem::PageMemory& m = *d.mem;
  int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
  int32_t x, y, ey;
  if (x1 < x2) {
    x = x1, y = y1, ey = y2;
  } else {
    x = x2, y = y2, ey = y1;
  }
  int32_t ystep = y > ey ? -1 : 1;
  int32_t n = dx > dy ? dx : dy;
  int32_t e = n / 2;
  const int32_t off = g.band_offset;
  if (g.line_style == 0 && fast_line(m, x, y - off, ey - off, dx, dy, ystep, n, e)) return;
  if (pattern_ink(g)) pagemem::mem_set_pixel(m, x, y - off);
  for (int32_t i = 0; i < n; ++i) {
    if (e < dx) {
      e += dy;
      ++x;
    }
    if (e >= dx) {
      e -= dx;
      y += ystep;
    }
    if (pattern_ink(g)) pagemem::mem_set_pixel(m, x, y - off);
  }
}

void band_line(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  detail::State& g = d.s;
  map_point(g, x1, y1);
  map_point(g, x2, y2);
  note_lowest(g, y1);
  note_lowest(g, y2);
  int32_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
  if (bottom < g.band_first || top > g.band_last) return;
  set_limits(d);
  int32_t t = g.thickness_in_use;
  if (t <= 1) {
    plot_line(d, x1, y1, x2, y2);
    return;
  }
  // A thick line: the same line several times side by side, across its
  // direction.
  bool flat = std::abs(x1 - x2) >= std::abs(y1 - y2);
  for (int32_t k = -(t / 2); k < t - t / 2; ++k) {
    if (flat) plot_line(d, x1, y1 + k, x2, y2 + k);
    else plot_line(d, x1 + k, y1, x2 + k, y2);
  }
}

// ---- Arcs ------------------------------------------------------------------

// The angles of an arc's points after its start: a1 + 1, then every arc
// step while it stays at most a2, and a2 itself once more after the last
// step that would pass it.
template <typename Fn>
void for_each_arc_angle(int32_t a1, int32_t a2, int32_t step, Fn&& fn) {
  for (int32_t a = a1 + 1; a <= a2;) {
    fn(a);
    if (a + step > a2) {
      fn(a2);
      break;
    }
    a += step;
  }
}

// The points of an arc: P(a) = (x + Trunc(rx cos a), y - Trunc(ry sin a)).
// |rx cos a| is at most |rx| <= 32768, so the truncation needs no range
// check; the sum does only where the figure's box leaves 16 bits.
struct ArcPoints {
  const Tables& t;
  int32_t x, y, rx, ry;
  bool in16;  // every point lies in 16 bits: no saturation
  ArcPoints(int32_t cx, int32_t cy, int32_t rx_, int32_t ry_)
      : t(tables()),
        x(cx),
        y(cy),
        rx(rx_),
        ry(ry_),
        in16(cx - std::abs(rx_) >= INT16_MIN && cx + std::abs(rx_) <= INT16_MAX && cy - std::abs(ry_) >= INT16_MIN &&
             cy + std::abs(ry_) <= INT16_MAX) {}
  void at(int32_t a, int16_t* px, int16_t* py) const {
    const int m = static_cast<int>(a % 360);
    const int32_t ox = static_cast<int32_t>(rx * t.cos[m]), oy = static_cast<int32_t>(ry * t.sin[m]);
    if (in16) {
      *px = static_cast<int16_t>(x + ox);
      *py = static_cast<int16_t>(y - oy);
    } else {
      *px = rt::sat16(int64_t{x} + ox);
      *py = rt::sat16(int64_t{y} - oy);
    }
  }
};

// Whether every line of the arc lies wholly inside the band, the page, the
// clip rectangle and the memory taken, solid and one pixel thick on a page
// that is not turned: then its lines need no check of their own. The box of
// the radii around the centre holds every point.
bool arc_inside_band(const Device& d, const ArcPoints& arc) {
  const detail::State& g = d.s;
  const pagemem::PageMemory& m = *d.mem;
  if (d.ops->line_to != detail::ras_line_to || !arc.in16 || g.rotated || g.line_style != 0 || g.thickness_in_use > 1 ||
      !m.bitmap)
    return false;
  const int32_t left = arc.x - std::abs(arc.rx), right = arc.x + std::abs(arc.rx);
  const int32_t top = arc.y - std::abs(arc.ry), bottom = arc.y + std::abs(arc.ry);
  if (left < 0 || right > g.width - 1 || top < g.band_first || bottom > g.band_last || top < g.band_offset)
    return false;
  if (g.clip_on && (left < g.clip_x1 || right > g.clip_x2 || top < g.clip_y1 || bottom > g.clip_y2)) return false;
  return static_cast<uint64_t>(bottom - g.band_offset) * m.bytes_per_line + static_cast<uint32_t>(right) / 8 <
         m.bitmap_size;
}

// The lines of an arc that lies wholly inside (arc_inside_band), from the
// point the move went to, as band_line draws them: the same pixels, the
// lowest line noted once for the figure. In the set mode a line of no
// length after the first sets only the pixel the line before it ended on,
// and is left out.
template <uint16_t kMode>
void arc_in_band(Device& d, const ArcPoints& arc, int32_t a1, int32_t a2) {
  detail::State& g = d.s;
  pagemem::PageMemory& m = *d.mem;
  int32_t cx = g.cur_x, cy = g.cur_y;
  int32_t lowest = INT32_MIN;
  bool drawn = false;
  const int32_t off = g.band_offset;
  const uint32_t bpl = m.bytes_per_line;
  for_each_arc_angle(a1, a2, g.arc_step, [&](int32_t a) {
    int16_t px, py;
    arc.at(a, &px, &py);
    const int32_t x1 = cx, y1 = cy, x2 = px, y2 = py;
    cx = px;
    cy = py;
    lowest = std::max(lowest, std::max(y1, y2));
    if (kMode == pagemem::kModeSet && drawn && x1 == x2 && y1 == y2) return;
    drawn = true;
    const int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    int32_t x, y, ey;
    if (x1 < x2) {
      x = x1, y = y1, ey = y2;
    } else {
      x = x2, y = y2, ey = y1;
    }
    const int32_t n = dx > dy ? dx : dy;
    uint8_t* p = m.bitmap + static_cast<uint64_t>(y - off) * bpl + static_cast<uint32_t>(x) / 8;
    const ptrdiff_t row_step = (y > ey ? -1 : 1) * static_cast<ptrdiff_t>(bpl);
    step_line<kMode>(p, static_cast<uint8_t>(0x80u >> (x % 8)), row_step, dx, dy, n, n / 2);
  });
  if (lowest != INT32_MIN) note_lowest(g, lowest);
  g.cur_x = static_cast<int16_t>(cx);
  g.cur_y = static_cast<int16_t>(cy);
}

void elliptic_arc(Device& d, int16_t x, int16_t y, int16_t a1, int16_t a2, int16_t rx_in, int16_t ry_in) {
  detail::State& g = d.s;
  if (a1 > a2) std::swap(a1, a2);
  if (a1 < 0 || a2 < 0) {
    g.status = kGeneric;
    return;
  }
  int32_t rx = rx_in, ry = ry_in;
  if (g.aspect_x != g.aspect_y && g.aspect_x > 0 && g.aspect_y > 0) {
    if (g.aspect_x > g.aspect_y) rx = rt::round16(static_cast<double>(rx) * g.aspect_x / g.aspect_y);
    else ry = rt::round16(static_cast<double>(ry) * g.aspect_y / g.aspect_x);
  }
  const detail::Ops& ops = *d.ops;
  const ArcPoints arc(x, y, rx, ry);
  int16_t px, py;
  arc.at(a1, &px, &py);
  g.arc_x1 = px;
  g.arc_y1 = py;
  ops.move_to(d, px, py);
  if (arc_inside_band(d, arc)) {
    switch (d.mem->write_mode) {
      case pagemem::kModeToggle:
        arc_in_band<pagemem::kModeToggle>(d, arc, a1, a2);
        break;
      case pagemem::kModeClear:
        arc_in_band<pagemem::kModeClear>(d, arc, a1, a2);
        break;
      default:
        arc_in_band<pagemem::kModeSet>(d, arc, a1, a2);
        break;
    }
  } else {
    for_each_arc_angle(a1, a2, g.arc_step, [&](int32_t a) {
      arc.at(a, &px, &py);
      ops.line_to(d, px, py);
    });
  }
  arc.at(a2, &px, &py);
  g.arc_x2 = px;
  g.arc_y2 = py;
}

}  // namespace

namespace detail {

// ---- Vector forms ----------------------------------------------------------

void vec_move_to(Device& d, int16_t x, int16_t y) {
  send_move(d, x, y);
  d.s.cur_x = x;
  d.s.cur_y = y;
  d.s.dash_phase = 0;
}

void vec_line_to(Device& d, int16_t x, int16_t y) {
  if (d.s.line_style == 0) send_draw(d, x, y);
  else dashed_line_to(d, x, y);
  d.s.cur_x = x;
  d.s.cur_y = y;
}

void vec_line(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  vec_move_to(d, x1, y1);
  vec_line_to(d, x2, y2);
}

void vec_pixel(Device& d, int16_t x, int16_t y, int16_t colour) {
  adi::adi_pen(*d.call, colour);
  vec_line(d, x, y, rt::sat16(static_cast<int32_t>(x) + 1), y);
}

const int16_t kDashTable[5][6] = {
    {0, 0, 0, 0, 0, 0},
    {50, 100, 150, 200, 200, 200},
    {30, 130, 230, 330, 330, 330},
    {100, 200, 300, 400, 500, 600},
    {50, 470, 490, 600, 900, 900},
};

void store_style(State& g, int16_t style, uint16_t pattern, int16_t thickness) {
  g.line_style = style;
  for (int i = 0; i < 13; ++i) g.user_pattern[i] = static_cast<uint8_t>(i % 2 == 0 ? pattern >> 8 : pattern & 0xFF);
  g.thickness = thickness;
  g.thickness_in_use = thickness;
}

void vec_line_style(Device& d, int16_t style, uint16_t pattern, int16_t thickness) {
  State& g = d.s;
  store_style(g, style, pattern, thickness);
  if (style >= 0 && style <= 4) {
    for (int i = 0; i < 6; ++i) g.dash[i] = rt::round16(g.height / 12800.0 * kDashTable[style][i]);
  }
}

// ---- Raster forms ----------------------------------------------------------

void ras_move_to(Device& d, int16_t x, int16_t y) {
  d.s.cur_x = x;
  d.s.cur_y = y;
  d.s.pat_bit = d.s.pat_byte = 0;
}

void ras_line_to(Device& d, int16_t x, int16_t y) {
  band_line(d, d.s.cur_x, d.s.cur_y, x, y);
  d.s.cur_x = x;
  d.s.cur_y = y;
}

void ras_line(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  d.s.pat_bit = d.s.pat_byte = 0;
  band_line(d, x1, y1, x2, y2);
}

void ras_pixel(Device& d, int16_t x, int16_t y, int16_t /*colour*/) {
  int32_t px = x, py = y;
  map_point(d.s, px, py);
  // A pixel counts for the band skip like a line does.
  note_lowest(d.s, py);
  set_limits(d);
  pagemem::mem_set_pixel(*d.mem, px, py - d.s.band_offset);
}

void ras_line_style(Device& d, int16_t style, uint16_t pattern, int16_t thickness) {
  State& g = d.s;
  store_style(g, style, pattern, thickness);
  static const uint8_t kBytes[4] = {0xFF, 0xAA, 0xE7, 0xF0};
  if (style >= 0 && style <= 3) {
    for (auto& b : g.pattern) b = kBytes[style];
  } else if (style == 4) {
    for (int i = 0; i < 13; ++i) g.pattern[i] = g.user_pattern[i];
  }
}

}  // namespace detail

// ---- The drawing operations built on the table --------------------------

void dev_rectangle(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const detail::Ops& ops = *d.ops;
  ops.move_to(d, x1, y1);
  ops.line_to(d, x2, y1);
  ops.line_to(d, x2, y2);
  ops.line_to(d, x1, y2);
  ops.line_to(d, x1, y1);
}

void dev_circle(Device& d, int16_t x, int16_t y, int16_t r) { elliptic_arc(d, x, y, 0, 360, r, r); }

void dev_arc(Device& d, int16_t x, int16_t y, int16_t a1, int16_t a2, int16_t r) {
  elliptic_arc(d, x, y, a1, a2, r, r);
  d.s.arc_cx = x;
  d.s.arc_cy = y;
}

double dev_sin(int a) { return tables().sin[((a % 360) + 360) % 360]; }
double dev_cos(int a) { return tables().cos[((a % 360) + 360) % 360]; }

}  // namespace device
