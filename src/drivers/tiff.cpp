#include "drivers/tiff.h"

#include <cstring>
#include <string>

#include "device/adi_contract.h"
#include "drivers/driver_common.h"
#include "platform/dos/console.h"

namespace drv_tiff {
namespace {

constexpr size_t kHeaderSize = 186;
constexpr size_t kWidthAt = 42, kHeightAt = 54;

void put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// The header template: "II", 42, the directory at 8 with 13 entries, no
// further directory, then the two resolutions (300/1). The image follows at
// 186. There is no RowsPerStrip, StripByteCounts or ResolutionUnit entry.
struct Header {
  uint8_t b[kHeaderSize] = {};
  Header() {
    struct Entry {
      uint16_t tag, type;
      uint32_t value;
    };
    const Entry entries[13] = {
        {253, 3, 1},   {255, 3, 1},   {256, 3, 1280}, {257, 3, 960}, {258, 3, 1},
        {259, 3, 1},   {262, 3, 0},   {263, 3, 1},    {273, 4, 186}, {277, 3, 1},
        {282, 5, 170}, {283, 5, 178}, {284, 3, 1},
    };
    b[0] = b[1] = 'I';
    put16(b + 2, 42);
    put32(b + 4, 8);
    put16(b + 8, 13);
    for (int i = 0; i < 13; ++i) {
      uint8_t* e = b + 10 + 12 * i;
      put16(e, entries[i].tag);
      put16(e + 2, entries[i].type);
      put32(e + 4, 1);
      if (entries[i].type == 3)
        put16(e + 8, static_cast<uint16_t>(entries[i].value));
      else
        put32(e + 8, entries[i].value);
    }
    put32(b + 166, 0);
    put32(b + 170, 300);
    put32(b + 174, 1);
    put32(b + 178, 300);
    put32(b + 182, 1);
  }
};

struct State {
  std::string file_name = "TIFF.TMP";
  drv::Hook hook;
  drv::BlockFile out;
  drv::RasterPage page;
  Header header;
};
State g;

// The space the page needs: width x height + 186, as a 32-bit product (the
// page is at most 65535 x 65535, so it cannot overflow).
bool enough_space(const drv::RasterPage& p) {
  uint64_t need = uint64_t{p.width} * p.height + kHeaderSize;
  int32_t free = dos::disk_free(0);
  return free >= 0 && static_cast<uint64_t>(free) >= need;
}

void start(dos::Regs& r) {
  r.ax = 1;
  r.bx = 0;
  if (drv::bf_create(g.out, g.file_name, 512) != 0) {
    r.ax = 0;
    return;
  }
  drv::raster_begin(g.page, r);
  g.header = Header();
  put16(g.header.b + kWidthAt, g.page.width);
  put16(g.header.b + kHeightAt, g.page.height);
  // Without room for the page the start is refused and no file is left: a
  // file without its header would be no TIFF file.
  if (!enough_space(g.page)) {
    drv::bf_discard(g.out);
    dos::erase(g.file_name);
    r.ax = 0;
    return;
  }
  drv::bf_write_block(g.out, g.header.b, kHeaderSize);
}

// Lines the kernel did not send (bands below the drawing, an abort) are
// written blank, so the file holds the height that the header gives.
void finish() {
  if (!g.out.open) return;
  drv::bf_put_zeros(g.out, size_t{drv::raster_missing(g.page)} * g.page.bytes_per_line);
  drv::bf_close(g.out);
}

// Every line takes exactly bytes-per-line bytes: the ink bytes, then zeros.
void line_transfer(const dos::Regs& r) {
  const uint8_t* data = nullptr;
  uint16_t ink = 0;
  if (g.out.open) drv::bf_put_zeros(g.out, size_t{drv::raster_gap(g.page, r)} * g.page.bytes_per_line);
  if (!drv::raster_take_line(g.page, r, &data, &ink) || !g.out.open) return;
  drv::bf_put(g.out, std::string_view(reinterpret_cast<const char*>(data), data ? ink : 0));
  drv::bf_put_zeros(g.out, g.page.bytes_per_line - (data ? ink : 0));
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
  g.file_name = "TIFF.TMP";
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

}  // namespace drv_tiff
