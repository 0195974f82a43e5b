// The underlay: an image (a scan, a photo) that lies under the framebuffer.
// It shows where the framebuffer holds its key colour (a program's
// background) inside a rectangle, dimmed into light and dark tones of that
// colour, so that whatever the program draws in other colours stays on top
// and clearly visible. The framebuffer itself keeps its 16 colours: the
// backends compose the picture when they show it (the window) or take a
// screenshot (headless), both with compose() below, so both show the same.
//
// An image is held in grey levels, one byte a pixel, with halved copies for
// smaller zooms (a third more), and is loaded by the backends' library
// (image.h); this part knows nothing of files.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace underlay {

// An image in grey levels (0 black to 255 white), row after row; level 0 is
// the image itself, each further level half the one before (rounded up),
// each of its pixels the mean of up to four.
struct Image {
  struct Level {
    int w = 0, h = 0;
    std::vector<uint8_t> grey;
  };
  std::vector<Level> levels;
  int width() const { return levels.empty() ? 0 : levels[0].w; }
  int height() const { return levels.empty() ? 0 : levels[0].h; }
  // Bytes held, all levels.
  size_t bytes() const;
};
using ImagePtr = std::shared_ptr<const Image>;

// Builds the smaller levels of an image whose level 0 is filled in; false
// when the memory for them cannot be had (the image then keeps level 0).
bool build_levels(Image& image);

// Where the image lies: the image coordinates (u, v) of a framebuffer pixel
// (x, y), u = a x + b y + c and v = d x + e y + f, in pixels of the image,
// pixel (i, j) covering [i, i + 1) x [j, j + 1); and the rectangle of the
// framebuffer (corners included) where it may show, where the framebuffer
// holds the colour `key`.
struct Placement {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  uint8_t key = 1;
};

// Puts the image under the framebuffer, or moves it; a null image removes
// it. The change shows at the next presentation, as drawing does.
void show(ImagePtr image, const Placement& where);
void remove();
// Whether an image lies under the framebuffer now; active_locked for a
// caller that holds the framebuffer's lock (a backend about to compose).
bool active();
bool active_locked();

// The picture to show: the framebuffer of w x h palette indices turned into
// 0xFFRRGGBB pixels, the underlay composed in. A backend calls it while it
// holds the framebuffer's lock (graph::detail::lock_framebuffer).
void compose(const uint8_t* fb, int w, int h, uint32_t* out);

// The colour an underlay pixel of grey level g shows over the key colour
// `key` (0xRRGGBB): for tests and the eye.
uint32_t tone(uint8_t key, uint8_t g);

// Forgets the underlay; for tests.
void reset();

}  // namespace underlay
