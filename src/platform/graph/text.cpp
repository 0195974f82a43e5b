// Text in the 8 x 8 bitmap font and the stroked triplex font. Text is drawn
// in the drawing colour over what is there (no background).
#include <cmath>

#include "platform/graph/fonts.h"
#include "platform/graph/graph.h"
#include "platform/graph/state.h"

namespace graph {
namespace {

// The stroked font's cell is the Hershey body from -16 to +16 units around
// the baseline at +9; size n scales a unit to 7n/32 pixels, so that size 8
// gives capitals of 37 pixels and "ZEVANORT" 296 pixels wide, the width the
// title panel is laid out for.
constexpr int kCellTop = -16, kCellUnits = 32;

double stroke_scale(int size) { return size * 7.0 / 32.0; }

int stroke_units(std::string_view text) {
  int u = 0;
  for (unsigned char c : text) u += fonts::kStroke[c].advance;
  return u;
}

int width_of(std::string_view text) {
  if (g.font == kTriplexFont) return static_cast<int>(std::lround(stroke_units(text) * stroke_scale(g.char_size)));
  return static_cast<int>(text.size()) * 8 * g.char_size;
}

int height_of() {
  if (g.font == kTriplexFont) return static_cast<int>(std::lround(kCellUnits * stroke_scale(g.char_size)));
  return 8 * g.char_size;
}

void bitmap_text(int64_t x, int64_t y, std::string_view text) {
  const int n = g.char_size;
  for (unsigned char c : text) {
    if (x >= g.w) return;
    if (x + 8 * n <= 0 || y >= g.h || y + 8 * n <= 0) {  // a cell off the screen
      x += 8 * n;
      continue;
    }
    for (int row = 0; row < 8; ++row) {
      uint8_t bits = fonts::kBitmap[c][row];
      for (int col = 0; col < 8; ++col) {
        if (!(bits & (0x80 >> col))) continue;
        for (int dy = 0; dy < n; ++dy)
          for (int dx = 0; dx < n; ++dx)
            plot(static_cast<int>(x + col * n + dx), static_cast<int>(y + row * n + dy), g.color);
      }
    }
    x += 8 * n;
  }
}

// A thin Bresenham stroke, clipped pixel by pixel.
void stroke(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
  for (;;) {
    plot(x1, y1, g.color);
    if (x1 == x2 && y1 == y2) return;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void stroked_text(int x, int y, std::string_view text) {
  const double s = stroke_scale(g.char_size);
  int pen_units = 0;
  for (unsigned char c : text) {
    const fonts::StrokeGlyph& gl = fonts::kStroke[c];
    bool down = false;
    int px = 0, py = 0;
    for (int i = 0; i < gl.count; ++i) {
      const int8_t* p = fonts::kStrokePoints[gl.first + i];
      if (p[0] == -128) {
        down = false;
        continue;
      }
      int qx = x + static_cast<int>(std::lround((pen_units + p[0]) * s));
      int qy = y + static_cast<int>(std::lround((p[1] - kCellTop) * s));
      if (down) stroke(px, py, qx, qy);
      px = qx;
      py = qy;
      down = true;
    }
    pen_units += gl.advance;
  }
}

}  // namespace

void set_text_style(int font, int direction, int char_size) {
  require_open();
  if (font != kDefaultFont && font != kTriplexFont) {
    g.result = grInvalidFontNum;
    return;
  }
  g.font = font;
  g.direction = direction;
  g.char_size = char_size < 1 ? 1 : char_size > 10 ? 10 : char_size;
}

void set_text_justify(int horiz, int vert) {
  require_open();
  if (horiz < kLeftText || horiz > kRightText || vert < kBottomText || vert > kTopText) {
    g.result = grError;
    return;
  }
  g.horiz = horiz;
  g.vert = vert;
}

int text_width(std::string_view text) {
  require_open();
  return width_of(text);
}

int text_height(std::string_view) {
  require_open();
  return height_of();
}

void out_text_xy(int x, int y, std::string_view text) {
  require_open();
  record_op("text", {x, y, g.color, g.font, g.char_size, g.horiz, g.vert}, text);
  const int64_t w = width_of(text), h = height_of();
  int64_t left = x, top = y;
  if (g.horiz == kCenterText) left -= w / 2;
  else if (g.horiz == kRightText) left -= w;
  if (g.vert == kBottomText) top -= h;
  else if (g.vert == 1) top -= h / 2;
  // Text wholly off the screen draws nothing (strokes may reach a little
  // beyond the cell: a cell's height to either side).
  if (left + w + h < 0 || left - h >= g.w || top + 2 * h < 0 || top - h >= g.h) return;
  Paint paint;
  if (g.font == kTriplexFont) stroked_text(static_cast<int>(left), static_cast<int>(top), text);
  else bitmap_text(left, top, text);
}

}  // namespace graph
