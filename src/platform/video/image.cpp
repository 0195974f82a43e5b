// Images for the underlay, decoded with SDL2_image from the bytes the DOS
// layer reads, so that a path reaches only what the drives hold.
#include "platform/video/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "platform/graph/imagehead.h"

namespace underlay {
namespace {

Loaded failed(Problem p, int dos_error = 0) {
  Loaded l;
  l.problem = p;
  l.dos_error = dos_error;
  return l;
}

// The whole file; a DOS error code, or -1 when it is too large.
int read_all(std::string_view path, std::vector<uint8_t>* bytes) {
  dos::Handle h;
  if (int e = dos::open(path, dos::OpenMode::Read, &h)) return e;
  int32_t length = 0;
  int e = dos::file_length(h, &length);
  if (e == 0 && (length < 0 || static_cast<uint32_t>(length) > kMaxFileBytes)) e = -1;
  if (e == 0) {
    try {
      bytes->resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      e = dos::kInsufficientMemory;
    }
  }
  size_t at = 0;
  while (e == 0 && at < bytes->size()) {
    uint32_t got = 0;
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(bytes->size() - at, 1u << 20));
    e = dos::read(h, bytes->data() + at, want, &got);
    if (e == 0 && got == 0) break;  // shorter than it said: what came is the file
    at += got;
  }
  dos::close(h);
  if (e == 0) bytes->resize(at);
  return e;
}

// Grey from red, green and blue (the usual weights), over white paper where
// the pixel is transparent.
inline uint8_t grey(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint32_t y = (299 * r + 587 * g + 114 * b + 500) / 1000;
  return static_cast<uint8_t>((y * a + 255 * (255 - a) + 127) / 255);
}

// One channel of a pixel value by the format's mask.
inline uint32_t channel(uint32_t pixel, uint32_t mask, uint8_t shift, uint8_t loss) {
  if (!mask) return 255;
  uint32_t v = ((pixel & mask) >> shift) << loss;
  return loss ? v | v >> (8 - loss) : v;  // 5 bits widened to the full 8
}

// The surface in grey levels into level 0; false for a format it cannot read.
bool to_grey(SDL_Surface* s, Image::Level* out) {
  const SDL_PixelFormat* f = s->format;
  const int bpp = f->BytesPerPixel;
  if (f->BitsPerPixel < 8 || bpp < 1 || bpp > 4) return false;
  if (bpp == 1 && !f->palette) return false;
  uint8_t lut[256];
  if (bpp == 1) {
    for (int i = 0; i < 256; ++i) {
      if (i < f->palette->ncolors) {
        const SDL_Color& c = f->palette->colors[i];
        lut[i] = grey(c.r, c.g, c.b, c.a);
      } else {
        lut[i] = 255;
      }
    }
  }
  const bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    uint8_t* o = &out->grey[static_cast<size_t>(y) * out->w];
    for (int x = 0; x < s->w; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * bpp;
      if (bpp == 1) {
        o[x] = lut[*p];
        continue;
      }
      uint32_t v = 0;
      if (bpp == 2) v = *reinterpret_cast<const uint16_t*>(p);
      else if (bpp == 3)
        v = SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16 : p[2] | p[1] << 8 | p[0] << 16;
      else v = *reinterpret_cast<const uint32_t*>(p);
      o[x] = grey(channel(v, f->Rmask, f->Rshift, f->Rloss), channel(v, f->Gmask, f->Gshift, f->Gloss),
                  channel(v, f->Bmask, f->Bshift, f->Bloss), channel(v, f->Amask, f->Ashift, f->Aloss));
    }
  }
  if (locked) SDL_UnlockSurface(s);
  return true;
}

}  // namespace

Loaded load_image(std::string_view dos_path) {
  std::vector<uint8_t> bytes;
  if (int e = read_all(dos_path, &bytes)) {
    if (e < 0) return failed(Problem::too_large);
    return failed(e == dos::kInsufficientMemory ? Problem::memory : bytes.empty() ? Problem::open : Problem::read, e);
  }
  const imagehead::Head head = imagehead::read(bytes.data(), bytes.size());
  if (head.format == imagehead::Format::unknown) return failed(Problem::no_image);
  const uint64_t pixels = static_cast<uint64_t>(head.width) * head.height;
  if (pixels > kMaxPixels) return failed(Problem::too_large);
  // The grey levels with their halved copies: a third more than the image.
  if (pixels + pixels / 3 + 16 > heap::max_avail()) return failed(Problem::memory);

  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) return failed(Problem::damaged);
  bytes = {};  // the file's bytes are no longer needed
  if (s->w <= 0 || s->h <= 0 || static_cast<uint64_t>(s->w) * s->h > kMaxPixels) {
    SDL_FreeSurface(s);
    return failed(Problem::too_large);
  }
  auto image = std::make_shared<Image>();
  bool ok = true;
  try {
    image->levels.resize(1);
    Image::Level& l = image->levels[0];
    l.w = s->w;
    l.h = s->h;
    l.grey.resize(static_cast<size_t>(l.w) * l.h);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok && !to_grey(s, &image->levels[0])) {
    // A format read otherwise: as 32-bit colour first.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    ok = c && to_grey(c, &image->levels[0]);
    if (c) SDL_FreeSurface(c);
  }
  SDL_FreeSurface(s);
  if (!ok) return failed(Problem::memory);
  build_levels(*image);
  Loaded l;
  l.width = image->width();
  l.height = image->height();
  l.dpi_x = head.dpi_x;
  l.dpi_y = head.dpi_y;
  l.image = std::move(image);
  return l;
}

}  // namespace underlay
