// tablet in tests: a program directory as the launcher's chain leaves it
// for tablet, and a drawing traced there with the mouse.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/progtest.h"

namespace zevtest::tablet {

// table.inf of the mouse, as the installation has it.
inline const char* const kMouseTable = "640\r\n448\r\n240\r\n160\r\n1\r\n";

// A program directory for tablet: the program and its box file, table.inf
// (none when table is null), start.inf, and oef.inf naming the drawing
// opened (a new one when empty).
inline void prepare(const TempDir& dir, const std::string& oef = "", const char* table = kMouseTable) {
  dir.copy_from_progdir("tablet");
  dir.copy_from_progdir("ZEVANORT.box");
  if (table) dir.write("table.inf", table);
  dir.write("start.inf", "1\r\n");
  dir.write("oef.inf", oef + "\r\n");
}

// Every figure, traced with the mouse: a chain of two lines ended with the
// right button, a rectangle, a circle and a quarter arc; and the records
// tablet writes of it with the mouse table (240 x 160 mm on 640 x 448
// pixels: 8/3 pixels a millimetre, the area 426.67 pixels high and centred,
// its top 10.67 pixels down).
inline const std::string kEveryFigure =
    "wait 100\n"
    "click 100 100\nclick 200 100\nclick 200 200\npress right\nrelease\n"
    "key r\nclick 300 50\nclick 400 150\n"
    "key k\nclick 500 300\nclick 560 300\n"
    "key b\nclick 150 350\nclick 250 350\nclick 150 250\n";
inline const std::string kEveryFigureRecords =
    crlf({"L",      "37.50",  "33.50",  "75.00", "33.50", "L",      "75.00",  "33.50", "75.00", "71.00", "R",
          "112.50", "14.75",  "150.00", "52.25", "K",     "187.50", "108.50", "22.50", "0",     "0",     "B",
          "56.25",  "127.25", "0",      "90",    "37.50", "93.75",  "127.25", "0",     "0"});

// "Speichern" by its hot key, then the name field's preset taken with Enter.
inline const std::string kSaveAsPreset = "key s\nwait 100\nkey Enter\n";

// An 8-bit grey BMP of w x h pixels with its resolution in the head; grey
// gives each pixel, (0, 0) the top left one.
inline std::string grey_bmp(int w, int h, double dpi, const std::function<uint8_t(int, int)>& grey) {
  const int stride = (w + 3) / 4 * 4;
  std::vector<uint8_t> px(static_cast<size_t>(stride) * h, 0);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) px[static_cast<size_t>(h - 1 - j) * stride + i] = grey(i, j);
  std::string f;
  auto u16 = [&](uint32_t v) { f += static_cast<char>(v & 255), f += static_cast<char>(v >> 8 & 255); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const uint32_t off = 14 + 40 + 256 * 4, size = off + static_cast<uint32_t>(px.size());
  f += "BM";
  u32(size), u32(0), u32(off);
  u32(40), u32(w), u32(h), u16(1), u16(8), u32(0), u32(static_cast<uint32_t>(px.size()));
  const uint32_t ppm = static_cast<uint32_t>(std::lround(dpi / 0.0254));
  u32(ppm), u32(ppm), u32(256), u32(0);
  for (int i = 0; i < 256; ++i) u32(static_cast<uint32_t>(i * 0x010101));
  f.append(reinterpret_cast<const char*>(px.data()), px.size());
  return f;
}

}  // namespace zevtest::tablet
