// The two fonts, generated at build time from Debian's font packages.
#pragma once

#include <cstdint>

namespace graph::fonts {

// The 8 x 8 font: per CP437 byte eight rows, the leftmost pixel in bit 7.
extern const uint8_t kBitmap[256][8];

// The stroked font in its own units: x from the glyph's left edge, y
// downwards with the baseline at +9 and the tops of capitals at -12. A glyph
// is `count` points from `first` in kStrokePoints; {-128, -128} lifts the pen.
struct StrokeGlyph {
  int16_t advance;
  uint16_t first;
  uint16_t count;
};
extern const StrokeGlyph kStroke[256];
extern const int8_t kStrokePoints[][2];

}  // namespace graph::fonts
