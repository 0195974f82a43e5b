#include "drivers/tiff.h"

#include <cstring>
#include <string>

namespace drv_tiff {
namespace {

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
void header_template(uint8_t* b) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const Entry entries[13] = {
      {253, 3, 1}, {255, 3, 1},   {256, 3, 1280}, {257, 3, 960}, {258, 3, 1},   {259, 3, 1}, {262, 3, 0},
      {263, 3, 1}, {273, 4, 186}, {277, 3, 1},    {282, 5, 170}, {283, 5, 178}, {284, 3, 1},
  };
  std::memset(b, 0, kHeaderSize);
  b[0] = b[1] = 'I';
  put16(b + 2, 42);
  put32(b + 4, 8);
  put16(b + 8, 13);
  for (int i = 0; i < 13; ++i) {
    uint8_t* e = b + 10 + 12 * i;
    put16(e, entries[i].tag);
    put16(e + 2, entries[i].type);
    put32(e + 4, 1);
    if (entries[i].type == 3) put16(e + 8, static_cast<uint16_t>(entries[i].value));
    else put32(e + 8, entries[i].value);
  }
  put32(b + 166, 0);
  put32(b + 170, 300);
  put32(b + 174, 1);
  put32(b + 178, 300);
  put32(b + 182, 1);
}

State& st(drv::Driver& d) { return *static_cast<State*>(d.state); }

void defaults(drv::Driver& d) { header_template(st(d).header); }

// The space the page needs on the drive of the file: width x height + 186,
// as a 32-bit product (the page is at most 65535 x 65535, so it cannot
// overflow).
bool enough_space(const drv::Driver& d) {
  uint64_t need = uint64_t{d.page.width} * d.page.height + kHeaderSize;
  int32_t free = dos::disk_free(drv::drive_of(d.file_name));
  return free >= 0 && static_cast<uint64_t>(free) >= need;
}

// The header with the page size, written in one block past the buffer.
// Without room for the page the start is refused: a file without its
// header would be no TIFF file.
int raster_head(drv::Driver& d) {
  uint8_t* h = st(d).header;
  put16(h + kWidthAt, d.page.width);
  put16(h + kHeightAt, d.page.height);
  if (!enough_space(d)) return dos::kDiskFull;
  drv::bf_write_block(d.out, h, kHeaderSize);
  return 0;
}

// Every line takes exactly bytes-per-line bytes: the ink bytes, then zeros.
void line(drv::Driver& d, const uint8_t* data, uint16_t ink) {
  if (!data) ink = 0;
  drv::bf_put(d.out, std::string_view(reinterpret_cast<const char*>(data), ink));
  drv::bf_put_zeros(d.out, d.page.bytes_per_line - ink);
}

}  // namespace

const drv::Format kFormat = {
    .file_name = "TIFF.TMP",
    .buffer_size = 512,
    .raster = true,
    .defaults = defaults,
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

}  // namespace drv_tiff
