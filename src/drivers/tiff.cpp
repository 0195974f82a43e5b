#include "drivers/tiff.h"

#include <cstring>
#include <string>

#include "common/files.h"

namespace drv_tiff {
namespace {

// The file's layout: a little-endian header, one directory of 12-byte
// entries (tag, type, count, value), the two resolutions it points to, and
// the image from kHeaderSize on.
constexpr uint16_t kLittleEndian = 0x4949;  // "II"
constexpr uint16_t kTiffMagic = 42;
constexpr size_t kDirectoryAt = 8;  // the directory: its entry count, then the entries
constexpr size_t kEntriesAt = kDirectoryAt + 2;
constexpr size_t kEntrySize = 12;
constexpr size_t kValueIn = 8;  // the value field within an entry
constexpr size_t kEntryCount = 13;
constexpr size_t kNextDirectoryAt = kEntriesAt + kEntryCount * kEntrySize;  // 0: none
constexpr size_t kXResolutionAt = kNextDirectoryAt + 4;                     // two LONGs: 300 / 1
constexpr size_t kYResolutionAt = kXResolutionAt + 8;
static_assert(kYResolutionAt + 8 == kHeaderSize);
constexpr uint32_t kDotsPerInch = 300;  // the unit is the default, the inch

// Field types.
enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// The tags, in the directory's order.
enum : uint16_t {
  kPrivate253 = 253,  // a tag outside the TIFF standard, which readers skip
  kSubfileType = 255,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kThresholding = 263,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kXResolution = 282,
  kYResolution = 283,
  kPlanarConfiguration = 284,
};

// The value fields of ImageWidth and ImageLength, the third and fourth
// entries: the page size goes there at start.
constexpr size_t kWidthAt = kEntriesAt + 2 * kEntrySize + kValueIn;
constexpr size_t kHeightAt = kEntriesAt + 3 * kEntrySize + kValueIn;
static_assert(kWidthAt == 42 && kHeightAt == 54);

void put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// The header template: "II", 42, the directory with 13 entries, no further
// directory, then the two resolutions. The image follows at 186. There is
// no RowsPerStrip, StripByteCounts or ResolutionUnit entry.
void header_template(uint8_t* b) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const Entry entries[kEntryCount] = {
      {kPrivate253, kShort, 1},
      {kSubfileType, kShort, 1},  // a full-resolution image
      {kImageWidth, kShort, 1280},
      {kImageLength, kShort, 960},
      {kBitsPerSample, kShort, 1},
      {kCompression, kShort, 1},  // none
      {kPhotometric, kShort, 0},  // a 0 bit is white, a 1 bit black
      {kThresholding, kShort, 1},
      {kStripOffsets, kLong, kHeaderSize},
      {kSamplesPerPixel, kShort, 1},
      {kXResolution, kRational, kXResolutionAt},
      {kYResolution, kRational, kYResolutionAt},
      {kPlanarConfiguration, kShort, 1},
  };
  std::memset(b, 0, kHeaderSize);
  put16(b, kLittleEndian);
  put16(b + 2, kTiffMagic);
  put32(b + 4, kDirectoryAt);
  put16(b + kDirectoryAt, kEntryCount);
  for (size_t i = 0; i < kEntryCount; ++i) {
    uint8_t* e = b + kEntriesAt + kEntrySize * i;
    put16(e, entries[i].tag);
    put16(e + 2, entries[i].type);
    put32(e + 4, 1);  // count
    if (entries[i].type == kShort) put16(e + kValueIn, static_cast<uint16_t>(entries[i].value));
    else put32(e + kValueIn, entries[i].value);
  }
  put32(b + kNextDirectoryAt, 0);
  put32(b + kXResolutionAt, kDotsPerInch);
  put32(b + kXResolutionAt + 4, 1);
  put32(b + kYResolutionAt, kDotsPerInch);
  put32(b + kYResolutionAt + 4, 1);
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
    .file_name = files::kTiffTmp,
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
