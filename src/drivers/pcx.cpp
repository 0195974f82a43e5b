#include "drivers/pcx.h"

#include <cstring>
#include <string>

#include "device/adi_contract.h"
#include "drivers/driver_common.h"
#include "platform/dos/console.h"

namespace drv_pcx {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kMaxRun = 63;

struct State {
  std::string file_name = "pcx.tmp";
  drv::Hook hook;
  drv::BlockFile out;
  drv::RasterPage page;
};
State g;

void put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}

// 128 bytes: manufacturer 10, version 5, run-length encoding, 1 bit per
// pixel, the window, the page size in the resolution fields, a two-entry
// palette (0 black, 1 white), one plane and the bytes per line.
void build_header(uint8_t* h, const drv::RasterPage& p) {
  std::memset(h, 0, kHeaderSize);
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
}

// A run of k (1 to 63) bytes of page value v, inverted: ink becomes a 0
// bit. A single byte below C0h stands alone; anything else gets a count.
void emit(uint8_t v, uint8_t k) {
  uint8_t w = static_cast<uint8_t>(~v);
  if (k == 1 && w < 0xC0) {
    drv::bf_put(g.out, w);
  } else {
    drv::bf_put(g.out, static_cast<uint8_t>(0xC0 + k));
    drv::bf_put(g.out, w);
  }
}

// One line of bytes-per-line bytes, of which the first `ink` are data and
// the rest count as zero. Runs never cross into the next line.
void encode_line(const uint8_t* data, uint16_t ink) {
  const uint16_t n = g.page.bytes_per_line;
  if (n == 0) return;
  auto byte = [&](uint16_t j) -> uint8_t { return j < ink ? data[j] : 0; };
  uint8_t prev = byte(0);
  uint8_t run = 1;
  for (uint16_t j = 1; j < n; ++j) {
    uint8_t b = byte(j);
    if (b == prev) {
      if (++run == kMaxRun) {
        emit(prev, run);
        run = 0;
      }
    } else {
      if (run > 0) emit(prev, run);
      prev = b;
      run = 1;
    }
  }
  if (run > 0) emit(prev, run);
}

void start(dos::Regs& r) {
  r.ax = 1;
  r.bx = 0;
  if (drv::bf_create(g.out, g.file_name, 512) != 0) {
    r.ax = 0;
    return;
  }
  drv::raster_begin(g.page, r);
  uint8_t header[kHeaderSize];
  build_header(header, g.page);
  drv::bf_write_block(g.out, header, kHeaderSize);
}

// Lines the kernel did not send (bands below the drawing, an abort) are
// written as blank lines, so the file holds the height the header gives.
void finish() {
  if (!g.out.open) return;
  for (uint32_t i = drv::raster_missing(g.page); i > 0; --i) encode_line(nullptr, 0);
  drv::bf_close(g.out);
}

void line_transfer(const dos::Regs& r) {
  const uint8_t* data = nullptr;
  uint16_t ink = 0;
  if (g.out.open)
    for (uint32_t i = drv::raster_gap(g.page, r); i > 0; --i) encode_line(nullptr, 0);
  if (!drv::raster_take_line(g.page, r, &data, &ink) || !g.out.open) return;
  encode_line(data, ink);
}

void handler(dos::Regs& r) {
  if ((r.ax >> 8) != 0x80) {
    line_transfer(r);
    return;
  }
  switch (r.ax) {
    case adi::kRStart: start(r); break;
    case adi::kREnd: finish(); break;
    case adi::kRAbort: con::write_line("Druck abgebrochen"); break;
    case adi::kRIdentify: drv::identify(g.hook, r); break;
    default: break;
  }
}

void restore() { drv::hook_restore(g.hook); }

}  // namespace

void install() {
  g.file_name = "pcx.tmp";
  g.page = {};
  g.hook.number = adi::kRasterInt;
  g.hook.handler = handler;
  drv::hook_install(g.hook, restore);
}

void reset() {
  drv::bf_discard(g.out);
  drv::hook_restore(g.hook);
  g.page = {};
}

}  // namespace drv_pcx
