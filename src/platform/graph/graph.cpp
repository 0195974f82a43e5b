// The graphics library: framebuffer, state, result codes, primitives and
// images. Text lives in text.cpp, recording in record.cpp; the backends of
// zev_video open the framebuffer (init_graph lives there).
#include "platform/graph/graph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dos/console.h"
#include "platform/dos/exitproc.h"
#include "platform/graph/backend.h"
#include "platform/graph/state.h"

namespace graph {

State g;

void require_open() {
  if (g.open) return;
  con::write_line("BGI Error: Graphics not initialized (use InitGraph)");
  con::flush();
  dos::halt(1);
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
  ++g.generation;
}

void close() { g.open = false; }
bool is_open() { return g.open; }
void set_result(int code) { g.result = code; }
uint64_t generation() { return g.generation; }

}  // namespace detail

int graph_result() {
  int r = g.result;
  g.result = grOk;
  return r;
}

std::string grapherror_msg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "(BGI) graphics not installed";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver file";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return "Font file not found";
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return "Invalid font file";
    case grInvalidFontNum: return "Invalid font number";
    default: return "Graphics error #" + std::to_string(code);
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
  int cx1 = std::max(x1, 0), cy1 = std::max(y1, 0);
  int cx2 = std::min(x2, g.w - 1), cy2 = std::min(y2, g.h - 1);
  for (int y = cy1; y <= cy2; ++y)
    std::memset(&g.fb[static_cast<size_t>(y) * g.w + cx1], g.fill_color, cx2 - cx1 + 1);
  ++g.generation;
}

// Bresenham's line, always walked from the end with the smaller major
// coordinate so that a line and its reverse cover the same pixels.
static void thin_line(int x1, int y1, int x2, int y2, int color) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx >= dy) {
    if (x1 > x2) { std::swap(x1, x2); std::swap(y1, y2); }
    int sy = y2 >= y1 ? 1 : -1;
    int d = 2 * dy - dx;
    for (int x = x1, y = y1; x <= x2; ++x) {
      plot(x, y, color);
      if (d > 0) { y += sy; d -= 2 * dx; }
      d += 2 * dy;
    }
  } else {
    if (y1 > y2) { std::swap(x1, x2); std::swap(y1, y2); }
    int sx = x2 >= x1 ? 1 : -1;
    int d = 2 * dx - dy;
    for (int y = y1, x = x1; y <= y2; ++y) {
      plot(x, y, color);
      if (d > 0) { x += sx; d -= 2 * dy; }
      d += 2 * dx;
    }
  }
}

// A thick line is the thin line drawn three times, shifted by one pixel to
// either side across its major direction.
static void draw_line(int x1, int y1, int x2, int y2) {
  if (g.thickness == kThickWidth) {
    bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int o = -1; o <= 1; ++o) {
      if (x_major) thin_line(x1, y1 + o, x2, y2 + o, g.color);
      else thin_line(x1 + o, y1, x2 + o, y2, g.color);
    }
  } else {
    thin_line(x1, y1, x2, y2, g.color);
  }
  ++g.generation;
}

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

// The midpoint circle, one octant computed and mirrored into the other seven.
static void thin_circle(int cx, int cy, int r) {
  if (r < 0) return;
  int x = 0, y = r, d = 1 - r;
  while (x <= y) {
    const int pts[8][2] = {{x, y}, {y, x}, {-x, y}, {-y, x}, {x, -y}, {y, -x}, {-x, -y}, {-y, -x}};
    for (auto& p : pts) plot(cx + p[0], cy + p[1], g.color);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

void circle(int x, int y, int radius) {
  require_open();
  record_op("circle", {x, y, radius, g.color, g.thickness});
  if (g.thickness == kThickWidth) {
    for (int r = radius - 1; r <= radius + 1; ++r) thin_circle(x, y, r);
  } else {
    thin_circle(x, y, radius);
  }
  ++g.generation;
}

void put_pixel(int x, int y, int color) {
  require_open();
  record_op("pixel", {x, y, color & 15});
  plot(x, y, color);
  ++g.generation;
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
  const int iy0 = std::max(0, -y), iy1 = std::min(h, g.h - y);
  const int ix0 = std::max(0, -x), ix1 = std::min(w, g.w - x);
  for (int iy = iy0; iy < iy1; ++iy) {
    const uint8_t* row = p + 6 + static_cast<size_t>(iy) * 4 * bpr;
    for (int ix = ix0; ix < ix1; ++ix) {
      int c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (row[plane * bpr + ix / 8] & (0x80 >> (ix % 8))) c |= 1 << plane;
      uint8_t& d = g.fb[static_cast<size_t>(y + iy) * g.w + x + ix];
      switch (op) {
        case 1: d ^= c; break;                             // XOR
        case 2: d |= c; break;                             // OR
        case 3: d &= c; break;                             // AND
        case 4: d = static_cast<uint8_t>(~c & 15); break;  // NOT
        default: d = static_cast<uint8_t>(c); break;       // copy
      }
    }
  }
  ++g.generation;
}

void put_image(int x, int y, const void* buffer, uint32_t buffer_size, int op) {
  require_open();
  auto* p = static_cast<const uint8_t*>(buffer);
  if (!p || buffer_size < 6 ||
      image_bytes((p[0] | p[1] << 8) + 1, (p[2] | p[3] << 8) + 1) > buffer_size) {
    g.result = grError;
    return;
  }
  put_image(x, y, buffer, op);
}

const uint8_t* framebuffer() { return g.fb.data(); }
int screen_width() { return g.w; }
int screen_height() { return g.h; }

uint32_t palette_rgb(int color) {
  static const uint32_t kPalette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kPalette[color & 15];
}

}  // namespace graph
