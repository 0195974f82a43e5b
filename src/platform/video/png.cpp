// Screenshots: the framebuffer as an 8-bit palette PNG in the 16 colours,
// or, while an underlay lies under it, the picture the window shows (the
// underlay composed in) as an RGB PNG.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/graph/underlay.h"
#include "platform/video/backends.h"

namespace video {

// Writes the current picture to path and returns true only if the closing flush succeeds too. An
// existing file there is truncated as soon as it opens, and a libpng error removes it.
bool write_png(const std::string& path) {
  const int w = graph::screen_width(), h = graph::screen_height();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports its errors by jumping back to this setjmp, so a failure in a later png_ call
  // ends in this cleanup. The null tests come first because png_jmpbuf needs a valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, f);
  if (underlay::active()) {
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    {
      // The lock covers only the composing into argb; the slower encoding and file writing below
      // run from that copy without holding up drawing.
      auto lock = graph::detail::lock_framebuffer();
      underlay::compose(graph::framebuffer(), w, h, argb.data());
    }
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = argb[static_cast<size_t>(y) * w + x];
        // The top byte is dropped: 0xFF112233 gives the bytes 0x11, 0x22, 0x33.
        row[3 * x] = static_cast<png_byte>(p >> 16);
        row[3 * x + 1] = static_cast<png_byte>(p >> 8);
        row[3 * x + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
  }
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = graph::palette_rgb(i);
    pal[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
  }
  // The palette has to be set before png_write_info, which writes it out ahead of the pixel rows.
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  const uint8_t* fb = graph::framebuffer();
  // Framebuffer bytes go out unchanged as palette indices, one per pixel, so they must stay within
  // 0 to 15.
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(fb + static_cast<size_t>(y) * w));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace video
