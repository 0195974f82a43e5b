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
constexpr Wide wide_pi() {
  return static_cast<Wide>(0x1.921fb54442d18p+1) + static_cast<Wide>(0x1.1a62633145c07p-53) +
         static_cast<Wide>(-0x1.f1976b7ed8fbcp-109);
}

constexpr Wide series_sin(Wide x) {
  Wide term = x, sum = x, x2 = x * x;
  for (int k = 1; k < 40; ++k) {
    term = -term * x2 / static_cast<Wide>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

constexpr Wide series_cos(Wide x) {
  Wide term = 1, sum = 1, x2 = x * x;
  for (int k = 1; k < 40; ++k) {
    term = -term * x2 / static_cast<Wide>((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}

// Worked out by the compiler: a program does not spend its start on them.
struct Tables {
  double sin[360] = {};
  double cos[360] = {};
  constexpr Tables() {
    double q[91] = {};  // sine of 0 .. 90 degrees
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

constexpr Tables kTables;

const Tables& tables() { return kTables; }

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

// One byte of page memory changed by the bits of a mode.
template <uint16_t kMode>
[[gnu::always_inline]] inline void put_bits(uint8_t* p, uint8_t bits) {
  if constexpr (kMode == pagemem::kModeToggle) *p ^= bits;
  else if constexpr (kMode == pagemem::kModeClear) *p &= static_cast<uint8_t>(~bits);
  else *p |= bits;
}

// The pixels xs to xe (xs <= xe) of one row, a byte at a time. The last
// byte is changed by no bits when the span lies in one byte.
template <uint16_t kMode>
[[gnu::always_inline]] inline void put_span(uint8_t* row, int32_t xs, int32_t xe) {
  const uint32_t b0 = static_cast<uint32_t>(xs) / 8, b1 = static_cast<uint32_t>(xe) / 8;
  const uint8_t head = static_cast<uint8_t>(0xFFu >> (xs & 7));
  const uint8_t tail = static_cast<uint8_t>(0xFFu << (7 - (xe & 7)));
  const bool one = b0 == b1;
  put_bits<kMode>(row + b0, one ? head & tail : head);
  for (uint32_t b = b0 + 1; b < b1; ++b) put_bits<kMode>(row + b, 0xFF);
  put_bits<kMode>(row + b1, one ? 0 : tail);
}

// The steps of plot_line for a solid line that lies wholly inside the
// limits and the memory taken, by rows instead of pixel by pixel: the same
// pixels without a test per pixel. row is the start of the row of the
// line's left end x. The walk starts with the error at half the longer
// side, so a flat line (dx >= dy) sets one run of pixels in each of its
// dy + 1 rows: row k begins at the step i_k = ceil((k dx - e) / dy), and
// i_k+1 - i_k is dx / dy or one more, as the remainder tells. A steep line
// sets one pixel in each row, its x stepping as the error says.
template <uint16_t kMode>
[[gnu::always_inline]] inline void run_line(uint8_t* row, int32_t x, ptrdiff_t row_step, int32_t dx, int32_t dy) {
  if (dx < 8 && dy < 8) {
    // A short line (an arc's): the walk itself costs less than the runs'
    // divisions.
    uint8_t* p = row + static_cast<uint32_t>(x) / 8;
    uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
    int32_t e = std::max(dx, dy) / 2;
    put_bits<kMode>(p, mask);
    for (int32_t i = std::max(dx, dy); i > 0; --i) {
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
      put_bits<kMode>(p, mask);
    }
    return;
  }
  if (dx >= dy) {
    if (dy == 0) {
      put_span<kMode>(row, x, x + dx);
      return;
    }
    const int32_t first = dx - dx / 2;  // k dx - e for k = 1
    int32_t next = (first + dy - 1) / dy;
    int32_t slack = next * dy - first;  // i_k dy - (k dx - e), 0 .. dy - 1
    const int32_t q = dx / dy, rest = dx % dy;
    int32_t start = 0;
    for (int32_t k = 0; k < dy; ++k) {
      put_span<kMode>(row, x + start, x + next - 1);
      row += row_step;
      start = next;
      const int32_t up = rest > slack;
      next += q + up;
      slack += up * dy - rest;
    }
    put_span<kMode>(row, x + start, x + dx);
    return;
  }
  int32_t e = dy / 2;
  put_bits<kMode>(row + static_cast<uint32_t>(x) / 8, static_cast<uint8_t>(0x80u >> (x & 7)));
  for (int32_t i = 0; i < dy; ++i) {
    const int32_t side = e < dx;
    e += side ? dy : 0;
    x += side;
    e -= dx;
    row += row_step;
    put_bits<kMode>(row + static_cast<uint32_t>(x) / 8, static_cast<uint8_t>(0x80u >> (x & 7)));
  }
}

bool fast_line(pagemem::PageMemory& m, int32_t x, int32_t yb, int32_t eyb, int32_t dx, int32_t dy, int32_t ystep) {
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
  uint8_t* row = m.bitmap + static_cast<uint64_t>(yb) * m.bytes_per_line;
  const ptrdiff_t row_step = static_cast<ptrdiff_t>(ystep) * m.bytes_per_line;
  switch (m.write_mode) {
    case pagemem::kModeToggle:
      run_line<pagemem::kModeToggle>(row, x, row_step, dx, dy);
      break;
    case pagemem::kModeClear:
      run_line<pagemem::kModeClear>(row, x, row_step, dx, dy);
      break;
    default:
      run_line<pagemem::kModeSet>(row, x, row_step, dx, dy);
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
  if (g.line_style == 0 && fast_line(m, x, y - off, ey - off, dx, dy, ystep)) return;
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
  void at(int32_t a, int16_t* px, int16_t* py) const { at_degree(static_cast<int>(a % 360), px, py); }
  // The point at a whole degree of the circle, 0 to 359.
  void at_degree(int m, int16_t* px, int16_t* py) const {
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

// Whether the arc's lines can be set straight into page memory: solid and
// one pixel thick on a page that is not turned, in raster mode.
bool raster_direct(const Device& d) {
  const detail::State& g = d.s;
  return d.ops->line_to == detail::ras_line_to && !g.rotated && g.line_style == 0 && g.thickness_in_use <= 1 &&
         d.mem->bitmap;
}

// The box that a band pass may set straight: the band, the page, the clip
// rectangle and the memory taken.
struct BandBox {
  int32_t left, right, top, bottom;
  explicit BandBox(const Device& d) {
    const detail::State& g = d.s;
    const pagemem::PageMemory& m = *d.mem;
    left = 0;
    right = g.width - 1;
    top = std::max<int32_t>(g.band_first, g.band_offset);
    const int64_t rows = m.bytes_per_line ? m.bitmap_size / m.bytes_per_line : 0;
    bottom = static_cast<int32_t>(std::min<int64_t>(g.band_last, g.band_offset + rows - 1));
    if (g.clip_on) {
      left = std::max<int32_t>(left, g.clip_x1);
      right = std::min<int32_t>(right, g.clip_x2);
      top = std::max<int32_t>(top, g.clip_y1);
      bottom = std::min<int32_t>(bottom, g.clip_y2);
    }
  }
  bool holds(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Whether every line of the arc lies wholly inside the box: the box of the
// radii around the centre holds every point.
bool arc_inside(const BandBox& box, const ArcPoints& arc) {
  return arc.in16 && box.holds(arc.x - std::abs(arc.rx), arc.y - std::abs(arc.ry)) &&
         box.holds(arc.x + std::abs(arc.rx), arc.y + std::abs(arc.ry));
}

// The offsets of the points of a circle of radius r from its centre at
// every whole degree, Trunc(r cos a) and Trunc(r sin a) as ArcPoints makes
// them, worked out once for each radius up to kOffsetsMax.
constexpr int32_t kOffsetsMax = 255;

struct Offsets {
  bool made = false;
  int16_t x[360], y[360];
};

const Offsets* offsets_for(int32_t rx, int32_t ry) {
  static Offsets table[kOffsetsMax + 1];
  if (rx != ry || rx < 0 || rx > kOffsetsMax) return nullptr;
  Offsets& o = table[rx];
  if (!o.made) {
    const Tables& t = tables();
    for (int a = 0; a < 360; ++a) {
      o.x[a] = static_cast<int16_t>(static_cast<int32_t>(rx * t.cos[a]));
      o.y[a] = static_cast<int16_t>(static_cast<int32_t>(rx * t.sin[a]));
    }
    o.made = true;
  }
  return &o;
}

// The lines of an arc in raster mode (raster_direct), from the point the
// move went to. A line whose two ends lie in the band box (so do all its
// pixels) is set straight into page memory, with the same pixels as
// band_line sets; any other goes through band_line. When the whole figure
// lies inside, no line is checked. The lowest line drawn is noted once for
// the lines set straight. In the set mode a line of no length after the
// first sets only the pixel the line before it ended on (or nothing, as
// that one did), and is left out. The angles go as for_each_arc_angle takes
// them, their degree within the circle kept as they go.
template <uint16_t kMode>
void arc_raster(Device& d, const ArcPoints& arc, int32_t a1, int32_t a2, const BandBox& box, bool inside) {
  detail::State& g = d.s;
  pagemem::PageMemory& m = *d.mem;
  const Offsets* o = arc.in16 ? offsets_for(arc.rx, arc.ry) : nullptr;
  int32_t cx = g.cur_x, cy = g.cur_y;
  int32_t lowest = INT32_MIN;
  bool drawn = false;
  const int32_t off = g.band_offset;
  const uint32_t bpl = m.bytes_per_line;
  const int32_t step = g.arc_step;
  int deg = static_cast<int>((a1 + 1) % 360);
  const int last = static_cast<int>(a2 % 360);
  bool final = false;
  for (int32_t a = a1 + 1; a <= a2;) {
    do {  // the line to the point at deg; break leaves it
      int32_t px, py;
      if (o) {
        px = arc.x + o->x[deg];
        py = arc.y - o->y[deg];
      } else {
        int16_t x16, y16;
        arc.at_degree(deg, &x16, &y16);
        px = x16;
        py = y16;
      }
      const int32_t x1 = cx, y1 = cy, x2 = px, y2 = py;
      cx = px;
      cy = py;
      if (kMode == pagemem::kModeSet && drawn && x1 == x2 && y1 == y2) {
        lowest = std::max(lowest, y2);
        break;
      }
      drawn = true;
      if (!inside && !(box.holds(x1, y1) && box.holds(x2, y2))) {
        g.cur_x = static_cast<int16_t>(x1);
        g.cur_y = static_cast<int16_t>(y1);
        detail::ras_line_to(d, static_cast<int16_t>(x2), static_cast<int16_t>(y2));
        break;
      }
      lowest = std::max(lowest, std::max(y1, y2));
      const int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
      int32_t x, y, ey;
      if (x1 < x2) {
        x = x1, y = y1, ey = y2;
      } else {
        x = x2, y = y2, ey = y1;
      }
      uint8_t* row = m.bitmap + static_cast<uint64_t>(y - off) * bpl;
      const ptrdiff_t row_step = (y > ey ? -1 : 1) * static_cast<ptrdiff_t>(bpl);
      run_line<kMode>(row, x, row_step, dx, dy);
    } while (false);
    if (final) break;
    if (a + step > a2) {
      deg = last;
      final = true;
    } else {
      a += step;
      deg += step;
      if (deg >= 360) deg -= 360;
    }
  }
  if (lowest != INT32_MIN) note_lowest(g, lowest);
  g.cur_x = static_cast<int16_t>(cx);
  g.cur_y = static_cast<int16_t>(cy);
}

// ---- Circles as stamps --------------------------------------------------------
//
// The pixels of a full circle depend only on its radii and the arc step,
// never on its centre: every point is the centre plus an offset, and each
// line between two points steps by their differences alone. So the pixels
// of a small circle are worked out once, as rows of bits around the centre
// (the same steps as the lines of the arc), and every circle of those radii
// that lies wholly inside the band is set with a row at a time.

constexpr int32_t kStampMax = 28;  // radii up to this fit a row of 64 bits with its shift

struct Stamp {
  bool made = false;
  int32_t lowest = 0;                     // the largest y offset of a point: for the lowest line drawn
  int16_t end_x = 0, end_y = 0;           // the offset of the last point
  uint64_t rows[2 * kStampMax + 1] = {};  // bit 63 - (dx + r) of row dy + r
};

// The circle of radius r with the arc step: its lines plotted as plot_line
// plots them, into the rows.
void make_stamp(Stamp& st, int32_t r, int32_t step) {
  const ArcPoints arc(0, 0, r, r);
  int16_t px, py;
  arc.at(0, &px, &py);
  int32_t cx = px, cy = py, lowest = INT32_MIN;
  auto put = [&](int32_t x, int32_t y) { st.rows[y + r] |= uint64_t{1} << (63 - (x + r)); };
  for_each_arc_angle(0, 360, step, [&](int32_t a) {
    arc.at(a, &px, &py);
    const int32_t x1 = cx, y1 = cy, x2 = px, y2 = py;
    cx = px;
    cy = py;
    lowest = std::max(lowest, std::max(y1, y2));
    const int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    int32_t x, y, ey;
    if (x1 < x2) {
      x = x1, y = y1, ey = y2;
    } else {
      x = x2, y = y2, ey = y1;
    }
    const int32_t ystep = y > ey ? -1 : 1;
    const int32_t n = dx > dy ? dx : dy;
    int32_t e = n / 2;
    put(x, y);
    for (int32_t i = 0; i < n; ++i) {
      if (e < dx) {
        e += dy;
        ++x;
      }
      if (e >= dx) {
        e -= dx;
        y += ystep;
      }
      put(x, y);
    }
  });
  st.lowest = lowest;
  st.end_x = static_cast<int16_t>(cx);
  st.end_y = static_cast<int16_t>(cy);
  st.made = true;
}

const Stamp* stamp_for(int32_t r, int32_t step) {
  static Stamp stamps[kStampMax + 1];
  if (r < 0 || r > kStampMax || step != 6) return nullptr;
  Stamp& st = stamps[r];
  if (!st.made) make_stamp(st, r, step);
  return &st;
}

// Sets the stamp's pixels around (x, y) in the set mode; the circle lies
// wholly inside the band box (arc_inside).
void put_stamp(Device& d, const Stamp& st, int32_t x, int32_t y, int32_t r) {
  detail::State& g = d.s;
  pagemem::PageMemory& m = *d.mem;
  const int32_t left = x - r;
  const uint32_t first = static_cast<uint32_t>(left) / 8, shift = static_cast<uint32_t>(left) % 8;
  const uint32_t last = static_cast<uint32_t>(x + r) / 8;
  uint8_t* row = m.bitmap + static_cast<uint64_t>(y - r - g.band_offset) * m.bytes_per_line + first;
  for (int32_t j = 0; j <= 2 * r; ++j, row += m.bytes_per_line) {
    const uint64_t bits = st.rows[j] >> shift;
    if (!bits) continue;
    for (uint32_t b = 0; b <= last - first; ++b) row[b] |= static_cast<uint8_t>(bits >> (56 - 8 * b));
  }
  note_lowest(g, y + st.lowest);
  g.cur_x = static_cast<int16_t>(x + st.end_x);
  g.cur_y = static_cast<int16_t>(y + st.end_y);
}

// The degrees of an arc's points after its start, as for_each_arc_angle
// gives its angles, each taken within the circle as it goes.
template <typename Fn>
void for_each_arc_degree(int32_t a1, int32_t a2, int32_t step, Fn&& fn) {
  int deg = static_cast<int>((a1 + 1) % 360);
  for (int32_t a = a1 + 1; a <= a2;) {
    fn(deg);
    if (a + step > a2) {
      fn(static_cast<int>(a2 % 360));
      break;
    }
    a += step;
    deg += step;
    if (deg >= 360) deg -= 360;
  }
}

// The lines of an arc on a vector page that is not turned, solid, every
// point in 16 bits: each point goes to the driver as it is, as
// vec_line_to sends it.
void arc_vector(Device& d, const ArcPoints& arc, int32_t a1, int32_t a2) {
  detail::State& g = d.s;
  adi::CallModule& call = *d.call;
  const int16_t h = g.height;
  int16_t px = g.cur_x, py = g.cur_y;
  for_each_arc_degree(a1, a2, g.arc_step, [&](int deg) {
    arc.at_degree(deg, &px, &py);
    adi::adi_draw(call, px, py, h);
  });
  g.cur_x = px;
  g.cur_y = py;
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
  if (raster_direct(d)) {
    const BandBox box(d);
    const bool inside = arc_inside(box, arc);
    const Stamp* st = nullptr;
    if (inside && a1 == 0 && a2 == 360 && rx == ry && d.mem->write_mode == pagemem::kModeSet)
      st = stamp_for(rx, g.arc_step);
    if (st) put_stamp(d, *st, x, y, rx);
    else switch (d.mem->write_mode) {
        case pagemem::kModeToggle:
          arc_raster<pagemem::kModeToggle>(d, arc, a1, a2, box, inside);
          break;
        case pagemem::kModeClear:
          arc_raster<pagemem::kModeClear>(d, arc, a1, a2, box, inside);
          break;
        default:
          arc_raster<pagemem::kModeSet>(d, arc, a1, a2, box, inside);
          break;
      }
  } else if (ops.line_to == detail::vec_line_to && !g.rotated && g.line_style == 0 && arc.in16) {
    arc_vector(d, arc, a1, a2);
  } else {
    for_each_arc_degree(a1, a2, g.arc_step, [&](int deg) {
      arc.at_degree(deg, &px, &py);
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
