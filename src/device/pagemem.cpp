#include "device/pagemem.h"

#include <cstring>

#include "platform/dos/heap.h"
#include "platform/dos/vectors.h"

namespace pagemem {
namespace {

constexpr uint32_t kUnlimited = 0x7FFFFFFF;

struct Limits {
  int32_t band_first = 0, band_last = 32000, width = 32000, height = 32000;
  int32_t clip_x1 = 0, clip_y1 = 0, clip_x2 = 32000, clip_y2 = 32000;
  bool clip_on = false;
};

struct State {
  int stage = 0;  // 0 nothing, 1 line buffer, 2 bitmap, 5 ready
  uint16_t error = 0;
  uint16_t bytes_per_line = 0;
  uint8_t* bitmap = nullptr;
  uint32_t bitmap_size = 0;
  int16_t lines = 0;
  uint16_t write_mode = kModeSet;
  uint8_t* line_buffer = nullptr;
  uint16_t line_segment = 0;
};

State g;
Limits g_limits;
uint32_t g_capacity_override = 0;

uint32_t capacity() {
  if (g_capacity_override != 0) return g_capacity_override;
  return heap::size_setting("ZEVANORT_PAGE_MEMORY", kUnlimited);
}

void free_all() {
  if (g.bitmap) heap::release(g.bitmap, g.bitmap_size);
  if (g.line_segment) dos::far_unregister(g.line_segment);
  if (g.line_buffer) heap::release(g.line_buffer, g.bytes_per_line);
  g = State{};
}

}  // namespace

void mem_module_init() {
  free_all();
  g_limits = Limits{};
}

void mem_init(uint16_t bytes_per_line, int16_t page_lines) {
  if (g.stage != 0) free_all();
  g.error = 0;
  g.bytes_per_line = bytes_per_line;
  if (bytes_per_line == 0 || page_lines <= 0) {
    // Nothing to hold: set-up succeeds with no lines, which the kernel reports.
    g.stage = 5;
    return;
  }

  // The line buffer first, as its own heap block.
  if (bytes_per_line >= heap::max_avail()) {
    g.error = kErrLineBuffer;
    return;
  }
  g.line_buffer = static_cast<uint8_t*>(heap::get(bytes_per_line));
  if (!g.line_buffer) {
    g.error = kErrLineBuffer;
    return;
  }
  std::memset(g.line_buffer, 0, bytes_per_line);
  g.line_segment = dos::far_register(g.line_buffer, bytes_per_line);
  g.stage = 1;

  // The bitmap: the lines the capacity holds, at most the page, and no more
  // than the heap can give while it keeps room for file buffers.
  uint32_t lines = capacity() / bytes_per_line;
  if (lines > static_cast<uint32_t>(page_lines)) lines = page_lines;
  uint32_t avail = heap::max_avail();
  uint32_t heap_lines = avail > kHeapKeepFree ? (avail - kHeapKeepFree) / bytes_per_line : 0;
  if (lines > 0 && heap_lines == 0) {
    free_all();
    g.error = kErrNoBlock;
    return;
  }
  if (lines > heap_lines) lines = heap_lines;
  if (lines > 0) {
    g.bitmap_size = lines * bytes_per_line;
    g.bitmap = static_cast<uint8_t*>(heap::get(g.bitmap_size));
    if (!g.bitmap) {
      free_all();
      g.error = kErrNoBlock;
      return;
    }
  }
  g.stage = 2;
  g.lines = static_cast<int16_t>(lines);
  g.stage = 5;
}

uint16_t mem_error() { return g.error; }

int16_t mem_lines() { return g.lines; }

void mem_clear() {
  if (g.stage < 5) {
    g.error = kErrClearEarly;
    return;
  }
  if (g.bitmap) std::memset(g.bitmap, 0, g.bitmap_size);
  if (g.line_buffer) std::memset(g.line_buffer, 0, g.bytes_per_line);
}

void mem_set_limits(int16_t band_first, int16_t band_last, int16_t width, int16_t height,
                    int16_t clip_x1, int16_t clip_y1, int16_t clip_x2, int16_t clip_y2,
                    bool clip_on) {
  g_limits = {band_first, band_last, width, height, clip_x1, clip_y1, clip_x2, clip_y2, clip_on};
}

void mem_set_pixel(int32_t x, int32_t y_in_band) {
  const Limits& l = g_limits;
  int32_t y = y_in_band + l.band_first;
  // Compared as unsigned numbers: negative values are outside.
  if (y < 0 || x < 0 || y < l.band_first || y > l.band_last || x > l.width - 1) return;
  if (l.clip_on && (y < l.clip_y1 || y > l.clip_y2 || x < l.clip_x1 || x > l.clip_x2)) return;
  uint64_t o = static_cast<uint64_t>(y_in_band) * g.bytes_per_line + static_cast<uint32_t>(x) / 8;
  if (o >= g.bitmap_size) return;  // outside the memory taken: dropped
  uint8_t mask = static_cast<uint8_t>(0x80u >> (x % 8));
  uint8_t& b = g.bitmap[o];
  switch (g.write_mode) {
    case kModeToggle: b ^= mask; break;
    case kModeClear: b &= static_cast<uint8_t>(~mask); break;
    default: b |= mask; break;
  }
}

void mem_fetch_line(int32_t line_in_band) {
  if (!g.line_buffer) return;
  uint64_t o = static_cast<uint64_t>(line_in_band < 0 ? 0 : line_in_band) * g.bytes_per_line;
  if (line_in_band < 0 || o + g.bytes_per_line > g.bitmap_size) {
    std::memset(g.line_buffer, 0, g.bytes_per_line);
    return;
  }
  std::memcpy(g.line_buffer, g.bitmap + o, g.bytes_per_line);
}

FarPtr mem_line_buffer() { return FarPtr{g.line_segment, 0}; }

const uint8_t* mem_line_data() { return g.line_buffer; }

uint16_t mem_bytes_per_line() { return g.bytes_per_line; }

void mem_release() {
  if (g.stage == 0) {
    g.error = kErrNotSetUp;
    return;
  }
  free_all();
}

void mem_set_write_mode(uint16_t mode) { g.write_mode = mode; }

void mem_set_capacity(uint32_t bytes) { g_capacity_override = bytes; }

int mem_stage() { return g.stage; }

}  // namespace pagemem
