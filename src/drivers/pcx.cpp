#include "drivers/pcx.h"

#include <cstring>

#include "common/files.h"

namespace drv_pcx {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kMaxRun = 63;

void put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}

// 128 bytes: manufacturer 10, version 5, run-length encoding, 1 bit per
// pixel, the window, the page size in the resolution fields, a two-entry
// palette (0 black, 1 white), one plane and the bytes per line. Written in
// one block past the buffer.
int raster_head(drv::Driver& d) {
  const drv::RasterPage& p = d.page;
  uint8_t h[kHeaderSize] = {};
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = 1;
  put16(h + 8, static_cast<uint16_t>(p.width - 1));
  put16(h + 10, static_cast<uint16_t>(p.height - 1));
  put16(h + 12, p.width);
  put16(h + 14, p.height);
  h[19] = h[20] = h[21] = 255;
  h[65] = 1;
  put16(h + 66, p.bytes_per_line);
  drv::bf_write_block(d.out, h, kHeaderSize);
  return 0;
}

// A run of k (1 to 63) bytes of page value v, inverted: ink becomes a 0
// bit. A single byte below C0h stands alone; anything else gets a count.
void emit(drv::BlockFile& out, uint8_t v, uint8_t k) {
  uint8_t w = static_cast<uint8_t>(~v);
  if (k == 1 && w < 0xC0) {
    drv::bf_put(out, w);
  } else {
    drv::bf_put(out, static_cast<uint8_t>(0xC0 + k));
    drv::bf_put(out, w);
  }
}

// One line of bytes-per-line bytes, of which the first `ink` are data and
// the rest count as zero. Runs never cross into the next line.
void line(drv::Driver& d, const uint8_t* data, uint16_t ink) {
  const uint16_t n = d.page.bytes_per_line;
  if (n == 0) return;
  if (!data) ink = 0;
  auto byte = [&](uint16_t j) -> uint8_t { return j < ink ? data[j] : 0; };
  uint8_t prev = byte(0);
  uint8_t run = 1;
  for (uint16_t j = 1; j < n; ++j) {
    uint8_t b = byte(j);
    if (b == prev) {
      if (++run == kMaxRun) {
        emit(d.out, prev, run);
        run = 0;
      }
    } else {
      if (run > 0) emit(d.out, prev, run);
      prev = b;
      run = 1;
    }
  }
  if (run > 0) emit(d.out, prev, run);
}

}  // namespace

const drv::Format kFormat = {
    .file_name = files::kPcxTmp,
    .buffer_size = 512,
    .raster = true,
    .defaults = nullptr,
    .head = nullptr,
    .tail = nullptr,
    .move = nullptr,
    .draw = nullptr,
    .pen = nullptr,
    .speed = nullptr,
    .line_type = nullptr,
    .raster_head = raster_head,
    .line = line,
};

}  // namespace drv_pcx
