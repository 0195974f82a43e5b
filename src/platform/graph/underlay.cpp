/*
 * Lays a grey image under the drawing while palette indices become 32-bit colours: pixels holding
 * the key colour take a tone from the image, the others keep their palette colour. build_levels
 * makes the halved copies that compose chooses from by the placement's scale. The current layer is
 * shared state under the framebuffer's lock; compose and active_locked take no lock, so their
 * caller must hold it.
 */
#include "platform/graph/underlay.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/graph/graph.h"
#include "platform/graph/state.h"

namespace underlay {
namespace {

// Changed and read under the framebuffer's lock.
struct Layer {
  ImagePtr image;
  Placement where;
} g_layer;

// The tones: paper (255) shows as the key colour lightened towards white,
// ink (0) as the key colour darkened, both well apart from the colours
// that figures are drawn in.
constexpr double kDark = 0.30, kLight = 0.45;

uint32_t mix(uint32_t rgb, uint8_t g) {
  auto channel = [&](int shift) {
    const double k = (rgb >> shift) & 0xFF;
    const double dark = k * kDark, light = k + (255 - k) * kLight;
    // A key channel of 100 runs from 30 (ink) to 169.75 (paper); grey 128 gives 100.
    return static_cast<uint32_t>(std::lround(dark + (light - dark) * g / 255.0)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

}  // namespace

size_t Image::bytes() const {
  size_t n = 0;
  for (const Level& l : levels) n += l.grey.size();
  return n;
}

bool build_levels(Image& image) {
  if (image.levels.empty()) return false;
  // Only the full-size level is kept, so a repeated call rebuilds the chain instead of extending
  // it.
  image.levels.resize(1);
  for (;;) {
    const Image::Level& from = image.levels.back();
    if (from.w <= 1 && from.h <= 1) return true;
    Image::Level to;
    // Rounded up, so a side never reaches 0: 5 becomes 3, 2, then 1.
    to.w = (from.w + 1) / 2;
    to.h = (from.h + 1) / 2;
    try {
      to.grey.resize(static_cast<size_t>(to.w) * to.h);
    } catch (const std::bad_alloc&) {
      // Back to the full-size level alone, which compose can still draw from.
      image.levels.resize(1);
      return false;
    }
    for (int y = 0; y < to.h; ++y) {
      // An odd last row is paired with itself: height 5, y 2 reads row 4 twice.
      const int y0 = 2 * y, y1 = std::min(2 * y + 1, from.h - 1);
      const uint8_t* r0 = &from.grey[static_cast<size_t>(y0) * from.w];
      const uint8_t* r1 = &from.grey[static_cast<size_t>(y1) * from.w];
      uint8_t* out = &to.grey[static_cast<size_t>(y) * to.w];
      for (int x = 0; x < to.w; ++x) {
        const int x0 = 2 * x, x1 = std::min(2 * x + 1, from.w - 1);
        out[x] = static_cast<uint8_t>((r0[x0] + r0[x1] + r1[x0] + r1[x1] + 2) / 4);
      }
    }
    image.levels.push_back(std::move(to));
  }
}

void show(ImagePtr image, const Placement& where) {
  // Swaps the layer under the lock; leaving the scope raises the generation and then notifies the
  // backend with the lock released.
  graph::Paint paint;
  g_layer.image = std::move(image);
  g_layer.where = where;
}

void remove() { show(nullptr, Placement{}); }

bool active() {
  std::lock_guard<std::mutex> hold(graph::g.lock);
  return g_layer.image != nullptr;
}

// For callers already holding the lock, which is not recursive: active() would lock it twice.
bool active_locked() { return g_layer.image != nullptr; }

uint32_t tone(uint8_t key, uint8_t g) { return mix(graph::palette_rgb(key), g); }

void compose(const uint8_t* fb, int w, int h, uint32_t* out) {
  uint32_t pal[16];
  for (int i = 0; i < 16; ++i) pal[i] = 0xFF000000u | graph::palette_rgb(i);
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; ++i) out[i] = pal[fb[i] & 15];

  const Image* img = g_layer.image.get();
  if (!img || img->levels.empty()) return;
  const Placement& p = g_layer.where;
  const int x1 = std::max(p.x1, 0), y1 = std::max(p.y1, 0);
  const int x2 = std::min(p.x2, w - 1), y2 = std::min(p.y2, h - 1);
  if (x1 > x2 || y1 > y2) return;
  const double m[6] = {p.a, p.b, p.c, p.d, p.e, p.f};
  for (double v : m)
    if (!std::isfinite(v)) return;

  // The level whose pixels come nearest to one a screen pixel, without
  // going below it: a view that shows the whole of a big scan reads a
  // halved copy of a halved copy, not every hundredth pixel.
  const double footprint = std::max(std::hypot(p.a, p.d), std::hypot(p.b, p.e));
  // A footprint of 5 image pixels stops at level 2, where a step is 1.25 pixels.
  int level = 0;
  while (level + 1 < static_cast<int>(img->levels.size()) && footprint >= std::ldexp(1.0, level + 1)) ++level;
  const Image::Level& l = img->levels[static_cast<size_t>(level)];
  const double k = std::ldexp(1.0, -level);

  uint32_t tones[256];
  const uint8_t key = p.key & 15;
  for (int g = 0; g < 256; ++g) tones[g] = 0xFF000000u | mix(graph::palette_rgb(key), static_cast<uint8_t>(g));

  const double au = p.a * k, du = p.d * k;
  for (int y = y1; y <= y2; ++y) {
    const uint8_t* row = fb + static_cast<size_t>(y) * w;
    uint32_t* o = out + static_cast<size_t>(y) * w;
    // Computed afresh for each row, so rounding from the repeated additions cannot build up down
    // the screen.
    double u = (p.a * x1 + p.b * y + p.c) * k, v = (p.d * x1 + p.e * y + p.f) * k;
    for (int x = x1; x <= x2; ++x, u += au, v += du) {
      if ((row[x] & 15) != key) continue;
      // Outside the image the key colour stays; the negated test also rejects NaN.
      if (!(u >= 0 && v >= 0 && u < l.w && v < l.h)) continue;
      o[x] = tones[l.grey[static_cast<size_t>(v) * l.w + static_cast<size_t>(u)]];
    }
  }
}

// Unlike remove, this neither raises the generation nor calls the backend.
void reset() {
  std::lock_guard<std::mutex> hold(graph::g.lock);
  g_layer = Layer{};
}

}  // namespace underlay
