// The graphics library: framebuffer, state, result codes, primitives and
// images. Text lives in text.cpp, recording in record.cpp; the backends of
// zev_video open the framebuffer (init_graph, video.h).
#include "platform/graph/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/dos/console.h"
#include "platform/dos/exitproc.h"
#include "platform/graph/backend.h"
#include "platform/graph/state.h"

namespace graph {

State g;

// The exit code of a drawing call before the graphics start.
constexpr int kNotInitializedExit = 1;

void require_open() {
  dos::check_end();
  if (g.open) return;
  con::write_line("BGI Error: Graphics not initialized (use InitGraph)");
  con::flush();
  dos::halt(kNotInitializedExit);
}

void plot(int x, int y, int color) {
  if (x < 0 || y < 0 || x >= g.w || y >= g.h) return;
  g.fb[static_cast<size_t>(y) * g.w + x] = static_cast<uint8_t>(color & 15);
}

namespace detail {

void open(int w, int h) {
  g.w = w;
  g.h = h;
  g.fb.assign(static_cast<size_t>(w) * h, 0);
  g.color = 15;
  g.fill_color = 15;
  g.thickness = kNormWidth;
  g.font = kDefaultFont;
  g.direction = kHorizDir;
  g.char_size = 1;
  g.horiz = kLeftText;
  g.vert = kTopText;
  g.open = true;
  g.generation.fetch_add(1);
  console_reset();
}

void close() { g.open = false; }
bool is_open() { return g.open; }
void set_result(int code) { g.result = code; }
uint64_t generation() { return g.generation.load(std::memory_order_acquire); }
void set_change_hook(void (*hook)()) { g.on_change = hook; }
std::unique_lock<std::mutex> lock_framebuffer() { return std::unique_lock<std::mutex>(g.lock); }

void take_picture(const uint8_t* pixels, size_t n) {
  Paint p;
  std::memcpy(g.fb.data(), pixels, std::min(n, g.fb.size()));
}

}  // namespace detail

int graph_result() {
  int r = g.result;
  g.result = grOk;
  return r;
}

std::string grapherror_msg(int code) {
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "(BGI) graphics not installed";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return "Device driver file not found";
    case grInvalidDriver:
      return "Invalid device driver file";
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case grNoScanMem:
      return "Out of memory in scan fill";
    case grNoFloodMem:
      return "Out of memory in flood fill";
    case grFontNotFound:
      return "Font file not found";
    case grNoFontMem:
      return "Not enough memory to load font";
    case grInvalidMode:
      return "Invalid graphics mode for selected driver";
    case grError:
      return "Graphics error";
    case grIOerror:
      return "Graphics I/O error";
    case grInvalidFont:
      return "Invalid font file";
    case grInvalidFontNum:
      return "Invalid font number";
    default:
      return "Graphics error #" + std::to_string(code);
  }
}

// The largest coordinates answer for the mode even before a start, so that a
// program that ignores a failed start computes its layout without dividing by
// nothing; its first drawing call stops it.
int get_max_x() { return g.w - 1; }
int get_max_y() { return g.h - 1; }

void set_color(int color) {
  require_open();
  g.color = color & 15;
}

int get_color() {
  require_open();
  return g.color;
}

void set_fill_style_solid(int color) {
  require_open();
  g.fill_color = color & 15;
}

void set_line_thickness(int thickness) {
  require_open();
  if (thickness != kNormWidth && thickness != kThickWidth) {
    g.result = grError;
    return;
  }
  g.thickness = thickness;
}

void bar(int x1, int y1, int x2, int y2) {
  require_open();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  record_op("bar", {x1, y1, x2, y2, g.fill_color});
  // Clipped to the screen; a bar wholly off it draws nothing.
  int cx1 = std::max(x1, 0), cy1 = std::max(y1, 0);
  int cx2 = std::min(x2, g.w - 1), cy2 = std::min(y2, g.h - 1);
  if (cx1 > cx2 || cy1 > cy2) return;
  Paint paint;
  for (int y = cy1; y <= cy2; ++y)
    std::memset(&g.fb[static_cast<size_t>(y) * g.w + cx1], g.fill_color, static_cast<size_t>(cx2 - cx1 + 1));
}

namespace {

using Wide = __int128;

void plot64(int64_t x, int64_t y, int color) {
  if (x < 0 || y < 0 || x >= g.w || y >= g.h) return;
  plot(static_cast<int>(x), static_cast<int>(y), color);
}

// Bresenham's line, always walked from the end with the smaller major
// coordinate so that a line and its reverse cover the same pixels. Only the
// steps whose major coordinate lies on the screen are walked: the minor
// coordinate of step j is the one the walk reaches there, computed at once,
// so that a line reaching far off the screen costs no more than its visible
// part and covers the same pixels as the whole walk.
void thin_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int color) {
  const int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const bool x_major = dx >= dy;
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Major coordinate a, minor coordinate b.
  const int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1, b2 = x_major ? y2 : x2;
  const int64_t da = x_major ? dx : dy, db = x_major ? dy : dx;
  const int64_t sb = b2 >= b1 ? 1 : -1;
  const int64_t limit = (x_major ? g.w : g.h) - 1;
  const int64_t j0 = std::max<int64_t>(0, -a1), j1 = std::min<int64_t>(da, limit - a1);
  for (int64_t j = j0; j <= j1; ++j) {
    // The walk's error term goes positive floor((2 db j + da - 1) / 2 da) times in j steps.
    int64_t k = da == 0 ? 0 : static_cast<int64_t>((Wide(2) * db * j + da - 1) / (Wide(2) * da));
    int64_t a = a1 + j, b = b1 + sb * k;
    if (x_major) plot64(a, b, color);
    else plot64(b, a, color);
  }
}

// A thick line is the thin line drawn three times, shifted by one pixel to
// either side across its major direction.
void draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  Paint paint;
  if (g.thickness == kThickWidth) {
    bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int o = -1; o <= 1; ++o) {
      if (x_major) thin_line(x1, y1 + o, x2, y2 + o, g.color);
      else thin_line(x1 + o, y1, x2 + o, y2, g.color);
    }
  } else {
    thin_line(x1, y1, x2, y2, g.color);
  }
}

// The midpoint circle: one octant, x from 0 while x <= y, mirrored into the
// other seven. The walk's y at x is the largest y with y (y - 1) < r² - x²
// (r at x = 0), computed at once, so that only the x whose mirrored points
// can lie on the screen are visited.
int64_t circle_y(int64_t r, int64_t x) {
  if (x == 0) return r;
  const Wide t = Wide(r) * r - Wide(x) * x;
  if (t <= 0) return 0;
  int64_t y = static_cast<int64_t>(std::sqrt(static_cast<long double>(t))) + 1;
  while (y > 0 && Wide(y) * (y - 1) >= t) --y;
  while (Wide(y + 1) * y < t) ++y;
  return y;
}

void thin_circle(int64_t cx, int64_t cy, int64_t r) {
  if (r < 0) return;
  if (cx + r < 0 || cx - r >= g.w || cy + r < 0 || cy - r >= g.h) return;
  // The last x of the octant: x <= y(x) holds from 0 up to it.
  int64_t lo = 0, hi = r;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo + 1) / 2;
    if (mid <= circle_y(r, mid)) lo = mid;
    else hi = mid - 1;
  }
  const int64_t x_end = lo;
  // Each of the eight mirrors, with the screen range its x may take.
  struct Mirror {
    int sx, sy;  // signs of the x and y offsets
    bool swap;   // x offset on the vertical axis
  };
  static const Mirror kMirrors[8] = {{1, 1, false},  {1, 1, true},  {-1, 1, false},  {-1, 1, true},
                                     {1, -1, false}, {1, -1, true}, {-1, -1, false}, {-1, -1, true}};
  for (const Mirror& m : kMirrors) {
    // The coordinate that carries x: c + s x must lie in [0, size - 1].
    const int64_t c = m.swap ? cy : cx, size = m.swap ? g.h : g.w;
    int64_t from = m.sx > 0 ? -c : c - (size - 1), to = m.sx > 0 ? size - 1 - c : c;
    from = std::max<int64_t>(from, 0);
    to = std::min(to, x_end);
    for (int64_t x = from; x <= to; ++x) {
      int64_t y = circle_y(r, x);
      int64_t px = m.swap ? m.sy * y : m.sx * x, py = m.swap ? m.sx * x : m.sy * y;
      plot64(cx + px, cy + py, g.color);
    }
  }
}

}  // namespace

void line(int x1, int y1, int x2, int y2) {
  require_open();
  record_op("line", {x1, y1, x2, y2, g.color, g.thickness});
  draw_line(x1, y1, x2, y2);
}

void rectangle(int x1, int y1, int x2, int y2) {
  require_open();
  record_op("rectangle", {x1, y1, x2, y2, g.color, g.thickness});
  draw_line(x1, y1, x2, y1);
  draw_line(x2, y1, x2, y2);
  draw_line(x2, y2, x1, y2);
  draw_line(x1, y2, x1, y1);
}

void circle(int x, int y, int radius) {
  require_open();
  record_op("circle", {x, y, radius, g.color, g.thickness});
  Paint paint;
  if (g.thickness == kThickWidth) {
    for (int64_t r = int64_t{radius} - 1; r <= int64_t{radius} + 1; ++r) thin_circle(x, y, r);
  } else {
    thin_circle(x, y, radius);
  }
}

void put_pixel(int x, int y, int color) {
  require_open();
  record_op("pixel", {x, y, color & 15});
  if (x < 0 || y < 0 || x >= g.w || y >= g.h) return;
  Paint paint;
  plot(x, y, color);
}

int get_pixel(int x, int y) {
  require_open();
  if (x < 0 || y < 0 || x >= g.w || y >= g.h) return 0;
  return g.fb[static_cast<size_t>(y) * g.w + x];
}

// Images keep the classic planar layout's size: a 6-byte head (width - 1,
// height - 1, both 16-bit little-endian, and two spare bytes), then per row
// four bit planes of ceil(width / 8) bytes each, plane 0 first.
static uint64_t image_bytes(int w, int h) {
  return 6u + static_cast<uint64_t>(h) * 4u * ((static_cast<uint64_t>(w) + 7u) / 8u);
}

uint32_t image_size(int x1, int y1, int x2, int y2) {
  require_open();
  uint64_t n = image_bytes(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
  return n >= 65536u ? 0 : static_cast<uint32_t>(n);
}

void get_image(int x1, int y1, int x2, int y2, void* buffer) {
  require_open();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (!buffer || image_bytes(w, h) >= 65536u) {
    g.result = grError;
    return;
  }
  record_op("get_image", {x1, y1, x2, y2});
  auto* p = static_cast<uint8_t*>(buffer);
  p[0] = static_cast<uint8_t>(w - 1);
  p[1] = static_cast<uint8_t>((w - 1) >> 8);
  p[2] = static_cast<uint8_t>(h - 1);
  p[3] = static_cast<uint8_t>((h - 1) >> 8);
  p[4] = p[5] = 0;
  const int bpr = (w + 7) / 8;
  uint8_t* row = p + 6;
  for (int y = 0; y < h; ++y, row += 4 * bpr) {
    std::memset(row, 0, 4 * bpr);
    for (int x = 0; x < w; ++x) {
      int sx = x1 + x, sy = y1 + y;
      int c = (sx < 0 || sy < 0 || sx >= g.w || sy >= g.h) ? 0 : g.fb[static_cast<size_t>(sy) * g.w + sx];
      for (int plane = 0; plane < 4; ++plane)
        if (c & (1 << plane)) row[plane * bpr + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
}

void put_pixels(int x, int y, int w, int h, const uint8_t* pixels, int stride) {
  require_open();
  record_op("put_pixels", {x, y, w, h});
  const int cx1 = std::max(x, 0), cy1 = std::max(y, 0);
  const int cx2 = std::min(x + w - 1, g.w - 1), cy2 = std::min(y + h - 1, g.h - 1);
  if (!pixels || cx1 > cx2 || cy1 > cy2) return;
  Paint paint;
  for (int row = cy1; row <= cy2; ++row) {
    const uint8_t* from = pixels + static_cast<size_t>(row - y) * stride + (cx1 - x);
    uint8_t* to = &g.fb[static_cast<size_t>(row) * g.w + cx1];
    for (int i = 0; i <= cx2 - cx1; ++i) to[i] = from[i] & 15;
  }
}

void put_image(int x, int y, const void* buffer, int op) {
  require_open();
  if (!buffer) {
    g.result = grError;
    return;
  }
  auto* p = static_cast<const uint8_t*>(buffer);
  int w = (p[0] | p[1] << 8) + 1, h = (p[2] | p[3] << 8) + 1;
  record_op("put_image", {x, y, w, h, op});
  const int bpr = (w + 7) / 8;
  // Only the part that lands on the screen is looked at.
  const int iy0 = static_cast<int>(std::clamp<int64_t>(-int64_t{y}, 0, h));
  const int iy1 = static_cast<int>(std::clamp<int64_t>(g.h - int64_t{y}, 0, h));
  const int ix0 = static_cast<int>(std::clamp<int64_t>(-int64_t{x}, 0, w));
  const int ix1 = static_cast<int>(std::clamp<int64_t>(g.w - int64_t{x}, 0, w));
  if (iy0 >= iy1 || ix0 >= ix1) return;
  Paint paint;
  for (int iy = iy0; iy < iy1; ++iy) {
    const uint8_t* row = p + 6 + static_cast<size_t>(iy) * 4 * bpr;
    for (int ix = ix0; ix < ix1; ++ix) {
      int c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (row[plane * bpr + ix / 8] & (0x80 >> (ix % 8))) c |= 1 << plane;
      uint8_t& d = g.fb[static_cast<size_t>(y + iy) * g.w + x + ix];
      switch (op) {
        case 1:
          d ^= c;
          break;  // XOR
        case 2:
          d |= c;
          break;  // OR
        case 3:
          d &= c;
          break;  // AND
        case 4:
          d = static_cast<uint8_t>(~c & 15);
          break;  // NOT
        default:
          d = static_cast<uint8_t>(c);
          break;  // copy
      }
    }
  }
}

void put_image(int x, int y, const void* buffer, uint32_t buffer_size, int op) {
  require_open();
  auto* p = static_cast<const uint8_t*>(buffer);
  if (!p || buffer_size < 6 || image_bytes((p[0] | p[1] << 8) + 1, (p[2] | p[3] << 8) + 1) > buffer_size) {
    g.result = grError;
    return;
  }
  put_image(x, y, buffer, op);
}

const uint8_t* framebuffer() { return g.fb.data(); }
int screen_width() { return g.w; }
int screen_height() { return g.h; }

uint32_t palette_rgb(int color) {
  static const uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kPalette[color & 15];
}

}  // namespace graph
