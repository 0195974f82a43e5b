// Page memory: the one-bit bitmap of a raster page and the one-line buffer
// from which raster lines go to the driver.
//
// The bitmap is one flat array taken from the heap. Its capacity is the
// setting ZEVANORT_PAGE_MEMORY in bytes (unset: any page fits). When the page
// does not fit, mem_lines tells how many page lines do, and the kernel paints
// the page in bands of that many lines. There is no expanded memory: set-up
// goes on as when no EMS driver is installed.
#pragma once

#include <cstdint>

namespace pagemem {

// Error codes of page memory itself.
enum : uint16_t {
  kErrLineBuffer = 10,   // the line buffer does not fit in the heap
  kErrNoBlock = 11,      // the heap cannot give the bitmap a single line
  kErrReserve = 12,      // fewer blocks than the heap reserve (no reserve is set here)
  kErrNotSetUp = 13,     // release when nothing is set up
  kErrClearEarly = 14,   // clear before set-up is complete
};

// Write modes of mem_set_pixel.
enum : uint16_t { kModeSet = 0, kModeToggle = 1, kModeClear = 4 };

// Bytes kept free on the heap for the program's other needs (file buffers).
constexpr uint32_t kHeapKeepFree = 16384;

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// Resets the state and the limits; called once at program start.
void mem_module_init();

void mem_init(uint16_t bytes_per_line, int16_t page_lines);
uint16_t mem_error();
int16_t mem_lines();
void mem_clear();
void mem_set_limits(int16_t band_first, int16_t band_last, int16_t width, int16_t height,
                    int16_t clip_x1, int16_t clip_y1, int16_t clip_x2, int16_t clip_y2,
                    bool clip_on);
void mem_set_pixel(int32_t x, int32_t y_in_band);
void mem_fetch_line(int32_t line_in_band);
// The line buffer as segment:offset (registered as far memory), and the same
// bytes for the caller in this program.
FarPtr mem_line_buffer();
const uint8_t* mem_line_data();
uint16_t mem_bytes_per_line();
void mem_release();

void mem_set_write_mode(uint16_t mode);

// Tests: a capacity in bytes instead of the setting (0: the setting again).
void mem_set_capacity(uint32_t bytes);
// Set-up stage 0 to 5, for tests.
int mem_stage();

}  // namespace pagemem
