#include "platform/graph/imagehead.h"

#include <cmath>
#include <cstring>

namespace imagehead {
namespace {

// Bounds-checked reads of the file's bytes.
struct Bytes {
  const uint8_t* p;
  size_t n;
  bool has(size_t at, size_t len) const { return at <= n && len <= n - at; }
  uint32_t be16(size_t at) const { return static_cast<uint32_t>(p[at]) << 8 | p[at + 1]; }
  uint32_t be32(size_t at) const { return be16(at) << 16 | be16(at + 2); }
  uint32_t le16(size_t at) const { return static_cast<uint32_t>(p[at + 1]) << 8 | p[at]; }
  uint32_t le32(size_t at) const { return le16(at + 2) << 16 | le16(at); }
};

// A resolution taken only when it is one a scan or a photo can have.
double usable_dpi(double dpi) { return dpi >= 10 && dpi <= 100000 ? dpi : 0; }

// Pixels a metre as dots per inch: whole pixels a metre cannot hold a whole
// number of dots per inch (100 dpi is 3937 a metre, 99.9998 dpi), so a
// value that close to a whole one is taken as it.
double per_metre(uint32_t ppm) {
  const double dpi = ppm * 0.0254, whole = std::round(dpi);
  return usable_dpi(std::fabs(dpi - whole) < 0.02 ? whole : dpi);  // half a pixel a metre is 0.0127 dpi
}

Head png(const Bytes& b) {
  Head h;
  // The signature, then the IHDR chunk: length 13, width, height.
  if (!b.has(0, 24) || std::memcmp(b.p + 12, "IHDR", 4) != 0) return h;
  h.format = Format::png;
  h.width = b.be32(16);
  h.height = b.be32(20);
  // pHYs comes before the first IDAT: pixels a unit across and down, and
  // the unit (1 the metre).
  size_t at = 8;
  for (int chunks = 0; chunks < 1000 && b.has(at, 8); ++chunks) {
    const uint32_t len = b.be32(at);
    const char* type = reinterpret_cast<const char*>(b.p + at + 4);
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "pHYs", 4) == 0 && len == 9 && b.has(at + 8, 9) && b.p[at + 16] == 1) {
      h.dpi_x = per_metre(b.be32(at + 8));
      h.dpi_y = per_metre(b.be32(at + 12));
    }
    if (len > b.n) break;
    at += 12 + static_cast<size_t>(len);
  }
  return h;
}

Head jpeg(const Bytes& b) {
  Head h;
  size_t at = 2;
  while (b.has(at, 4)) {
    if (b.p[at] != 0xFF) return Head{};
    const uint8_t marker = b.p[at + 1];
    if (marker == 0xFF) {  // fill bytes
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return Head{};  // no frame before the data
    const uint32_t len = b.be16(at + 2);
    if (len < 2 || !b.has(at + 2, len)) return Head{};
    const size_t body = at + 4;
    if (marker == 0xE0 && len >= 16 && std::memcmp(b.p + body, "JFIF\0", 5) == 0) {
      const uint8_t units = b.p[body + 7];
      const double x = b.be16(body + 8), y = b.be16(body + 10);
      const double per_inch = units == 1 ? 1 : units == 2 ? 2.54 : 0;
      h.dpi_x = usable_dpi(x * per_inch);
      h.dpi_y = usable_dpi(y * per_inch);
    }
    // A start of frame: every SOFn but the tables DHT (C4), JPG (C8), DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (len < 8) return Head{};
      h.format = Format::jpeg;
      h.height = b.be16(body + 1);
      h.width = b.be16(body + 3);
      return h;
    }
    at += 2 + len;
  }
  return Head{};
}

Head tiff(const Bytes& b) {
  const bool le = b.p[0] == 'I';
  auto u16 = [&](size_t at) { return le ? b.le16(at) : b.be16(at); };
  auto u32 = [&](size_t at) { return le ? b.le32(at) : b.be32(at); };
  Head h;
  if (!b.has(0, 8) || u16(2) != 42) return h;
  const size_t ifd = u32(4);
  if (!b.has(ifd, 2)) return h;
  const uint32_t count = u16(ifd);
  if (!b.has(ifd + 2, static_cast<size_t>(count) * 12)) return h;
  double xres = 0, yres = 0;
  uint32_t unit = 2;  // inches, when the file does not say
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = ifd + 2 + static_cast<size_t>(i) * 12;
    const uint32_t tag = u16(e), type = u16(e + 2), n = u32(e + 4);
    // A SHORT (3) or LONG (4) value held in the entry itself.
    auto whole = [&]() -> uint32_t { return n != 1 ? 0 : type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : 0; };
    // A RATIONAL (5): two LONGs at an offset.
    auto rational = [&]() -> double {
      const size_t at = u32(e + 8);
      if (type != 5 || n != 1 || !b.has(at, 8) || u32(at + 4) == 0) return 0;
      return static_cast<double>(u32(at)) / u32(at + 4);
    };
    switch (tag) {
      case 256:
        h.width = whole();
        break;
      case 257:
        h.height = whole();
        break;
      case 282:
        xres = rational();
        break;
      case 283:
        yres = rational();
        break;
      case 296:
        unit = whole();
        break;
      default:
        break;
    }
  }
  if (h.width == 0 || h.height == 0) return Head{};
  h.format = Format::tiff;
  const double per_inch = unit == 2 ? 1 : unit == 3 ? 2.54 : 0;
  h.dpi_x = usable_dpi(xres * per_inch);
  h.dpi_y = usable_dpi(yres * per_inch);
  return h;
}

Head bmp(const Bytes& b) {
  Head h;
  if (!b.has(0, 26)) return h;
  const uint32_t header = b.le32(14);
  if (header == 12) {  // the old OS/2 head: 16-bit sizes, no resolution
    h.width = b.le16(18);
    h.height = b.le16(20);
  } else if (header >= 40 && b.has(14, 32)) {
    const int32_t w = static_cast<int32_t>(b.le32(18)), ht = static_cast<int32_t>(b.le32(22));
    if (w <= 0 || ht == 0 || ht == INT32_MIN) return Head{};
    h.width = static_cast<uint32_t>(w);
    h.height = static_cast<uint32_t>(ht < 0 ? -ht : ht);  // negative: rows from the top
    const int32_t px = static_cast<int32_t>(b.le32(38)), py = static_cast<int32_t>(b.le32(42));
    h.dpi_x = px > 0 ? per_metre(static_cast<uint32_t>(px)) : 0;
    h.dpi_y = py > 0 ? per_metre(static_cast<uint32_t>(py)) : 0;
  } else {
    return h;
  }
  if (h.width == 0 || h.height == 0) return Head{};
  h.format = Format::bmp;
  return h;
}

}  // namespace

Head read(const uint8_t* data, size_t size) {
  const Bytes b{data, data ? size : 0};
  Head h;
  if (b.has(0, 8) && std::memcmp(b.p, "\x89PNG\r\n\x1A\n", 8) == 0) h = png(b);
  else if (b.has(0, 3) && b.p[0] == 0xFF && b.p[1] == 0xD8 && b.p[2] == 0xFF) h = jpeg(b);
  else if (b.has(0, 4) && (std::memcmp(b.p, "II*\0", 4) == 0 || std::memcmp(b.p, "MM\0*", 4) == 0)) h = tiff(b);
  else if (b.has(0, 2) && b.p[0] == 'B' && b.p[1] == 'M') h = bmp(b);
  if (h.width == 0 || h.height == 0) return Head{};
  if (h.dpi_x == 0 || h.dpi_y == 0) h.dpi_x = h.dpi_y = 0;  // both or neither
  return h;
}

}  // namespace imagehead
