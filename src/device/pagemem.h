// Page memory: the one-bit bitmap of a raster page and the one-line buffer
// from which raster lines go to the driver.
//
// The bitmap is one flat array taken from the heap. Its capacity is the
// setting ZEVANORT_PAGE_MEMORY in bytes (unset: any page fits). When the page
// does not fit, mem_lines tells how many page lines do, and the kernel paints
// the page in bands of that many lines. There is no expanded memory: set-up
// goes on as when no EMS driver is installed.
//
// The state is a PageMemory record. A converter has one, the program's page
// memory, which the operations without a record argument use; a program that
// paints several pages at once keeps a record for each.
#pragma once

#include <cstdint>

namespace pagemem {

// Error codes of page memory itself.
enum : uint16_t {
  kErrLineBuffer = 10,  // the line buffer does not fit in the heap
  kErrNoBlock = 11,     // the heap cannot give the bitmap a single line
  kErrReserve = 12,     // fewer blocks than the heap reserve (no reserve is set here)
  kErrNotSetUp = 13,    // release when nothing is set up
  kErrClearEarly = 14,  // clear before set-up is complete
};

// Write modes of mem_set_pixel.
enum : uint16_t { kModeSet = 0, kModeToggle = 1, kModeClear = 4 };

// Bytes kept free on the heap for the program's other needs (file buffers).
constexpr uint32_t kHeapKeepFree = 16384;

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// What mem_set_pixel accepts: the band, the page and the clip rectangle.
struct Limits {
  int32_t band_first = 0, band_last = 32000, width = 32000, height = 32000;
  int32_t clip_x1 = 0, clip_y1 = 0, clip_x2 = 32000, clip_y2 = 32000;
  bool clip_on = false;
};

struct PageMemory {
  int stage = 0;  // 0 nothing, 1 line buffer, 2 bitmap, 5 ready
  uint16_t error = 0;
  uint16_t bytes_per_line = 0;
  uint8_t* bitmap = nullptr;
  uint32_t bitmap_size = 0;
  int16_t lines = 0;
  uint16_t write_mode = kModeSet;
  uint8_t* line_buffer = nullptr;
  uint16_t line_segment = 0;  // far segment of the line buffer
  Limits limits;              // kept across set-up and release
};

// The program's page memory.
PageMemory& mem_program();

// Resets the state and the limits; called once at program start.
void mem_module_init(PageMemory& m);
void mem_init(PageMemory& m, uint16_t bytes_per_line, int16_t page_lines);
uint16_t mem_error(const PageMemory& m);
int16_t mem_lines(const PageMemory& m);
void mem_clear(PageMemory& m);
// Inline: the kernel sets them before every line of a raster page.
inline void mem_set_limits(PageMemory& m, int16_t band_first, int16_t band_last, int16_t width, int16_t height,
                           int16_t clip_x1, int16_t clip_y1, int16_t clip_x2, int16_t clip_y2, bool clip_on) {
  m.limits = {band_first, band_last, width, height, clip_x1, clip_y1, clip_x2, clip_y2, clip_on};
}
// Sets a pixel inside the limits (inline: the kernel's lines set every
// pixel through it).
inline void mem_set_pixel(PageMemory& m, int32_t x, int32_t y_in_band);
void mem_fetch_line(PageMemory& m, int32_t line_in_band);
// The line buffer as segment:offset (registered as far memory), and the same
// bytes for the caller in this program.
FarPtr mem_line_buffer(const PageMemory& m);
const uint8_t* mem_line_data(const PageMemory& m);
uint16_t mem_bytes_per_line(const PageMemory& m);
void mem_release(PageMemory& m);
void mem_set_write_mode(PageMemory& m, uint16_t mode);
// Set-up stage 0 to 5, for tests.
int mem_stage(const PageMemory& m);

// The same operations on the program's page memory.
inline void mem_module_init() { mem_module_init(mem_program()); }
inline void mem_init(uint16_t bytes_per_line, int16_t page_lines) {
  mem_init(mem_program(), bytes_per_line, page_lines);
}
inline uint16_t mem_error() { return mem_error(mem_program()); }
inline int16_t mem_lines() { return mem_lines(mem_program()); }
inline void mem_clear() { mem_clear(mem_program()); }
inline void mem_set_limits(int16_t band_first, int16_t band_last, int16_t width, int16_t height, int16_t clip_x1,
                           int16_t clip_y1, int16_t clip_x2, int16_t clip_y2, bool clip_on) {
  mem_set_limits(mem_program(), band_first, band_last, width, height, clip_x1, clip_y1, clip_x2, clip_y2, clip_on);
}
inline void mem_set_pixel(int32_t x, int32_t y_in_band) { mem_set_pixel(mem_program(), x, y_in_band); }
inline void mem_fetch_line(int32_t line_in_band) { mem_fetch_line(mem_program(), line_in_band); }
inline FarPtr mem_line_buffer() { return mem_line_buffer(mem_program()); }
inline const uint8_t* mem_line_data() { return mem_line_data(mem_program()); }
inline uint16_t mem_bytes_per_line() { return mem_bytes_per_line(mem_program()); }
inline void mem_release() { mem_release(mem_program()); }
inline void mem_set_write_mode(uint16_t mode) { mem_set_write_mode(mem_program(), mode); }
inline int mem_stage() { return mem_stage(mem_program()); }

inline void mem_set_pixel(PageMemory& m, int32_t x, int32_t y_in_band) {
  const Limits& l = m.limits;
  int32_t y = y_in_band + l.band_first;
  // Compared as unsigned numbers: negative values are outside.
  if (y < 0 || x < 0 || y < l.band_first || y > l.band_last || x > l.width - 1) return;
  if (l.clip_on && (y < l.clip_y1 || y > l.clip_y2 || x < l.clip_x1 || x > l.clip_x2)) return;
  uint64_t o = static_cast<uint64_t>(y_in_band) * m.bytes_per_line + static_cast<uint32_t>(x) / 8;
  if (o >= m.bitmap_size) return;  // outside the memory taken: dropped
  uint8_t mask = static_cast<uint8_t>(0x80u >> (x % 8));
  uint8_t& b = m.bitmap[o];
  switch (m.write_mode) {
    case kModeToggle:
      b ^= mask;
      break;
    case kModeClear:
      b &= static_cast<uint8_t>(~mask);
      break;
    default:
      b |= mask;
      break;
  }
}

// Tests: a capacity in bytes instead of the setting (0: the setting again),
// for every page memory of the program.
void mem_set_capacity(uint32_t bytes);

}  // namespace pagemem
