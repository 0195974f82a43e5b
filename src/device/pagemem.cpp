/*
 * Sizes, takes and gives back the memory of a raster page, and copies bitmap lines one at a time
 * into the line buffer. Set-up takes the line buffer first, then as many whole lines as the
 * capacity, the page and the heap allow, and the stage rises to 5 as it goes. A set-up that fails
 * leaves stage 0 and an error code.
 */
#include "device/pagemem.h"

#include <cstring>

#include "platform/dos/heap.h"
#include "platform/dos/vectors.h"

namespace pagemem {
namespace {

constexpr uint32_t kUnlimited = 0x7FFFFFFF;

uint32_t g_capacity_override = 0;

uint32_t capacity() {
  if (g_capacity_override != 0) return g_capacity_override;
  return heap::size_setting("ZEVANORT_PAGE_MEMORY", kUnlimited);
}

// Gives everything back; the limits stay.
void free_all(PageMemory& m) {
  if (m.bitmap) heap::release(m.bitmap, m.bitmap_size);
  if (m.line_segment) dos::far_unregister(m.line_segment);
  if (m.line_buffer) heap::release(m.line_buffer, m.bytes_per_line);
  Limits keep = m.limits;
  // This also wipes error and write_mode, so a caller stores its error code after the call.
  m = PageMemory{};
  m.limits = keep;
}

}  // namespace

PageMemory& mem_program() {
  static PageMemory m;
  return m;
}

void mem_module_init(PageMemory& m) {
  free_all(m);
  m.limits = Limits{};
}

void mem_init(PageMemory& m, uint16_t bytes_per_line, int16_t page_lines) {
  if (m.stage != 0) free_all(m);
  m.error = 0;
  m.bytes_per_line = bytes_per_line;
  if (bytes_per_line == 0 || page_lines <= 0) {
    // Nothing to hold: set-up succeeds with no lines, which the kernel reports.
    m.stage = 5;
    return;
  }

  // The line buffer first, as its own heap block.
  if (bytes_per_line >= heap::max_avail()) {
    m.error = kErrLineBuffer;
    return;
  }
  m.line_buffer = static_cast<uint8_t*>(heap::get(bytes_per_line));
  if (!m.line_buffer) {
    m.error = kErrLineBuffer;
    return;
  }
  std::memset(m.line_buffer, 0, bytes_per_line);
  m.line_segment = dos::far_register(m.line_buffer, bytes_per_line);
  m.stage = 1;

  // The bitmap: the lines the capacity holds, at most the page, and no more
  // than the heap can give while it keeps room for file buffers.
  uint32_t lines = capacity() / bytes_per_line;
  if (lines > static_cast<uint32_t>(page_lines)) lines = page_lines;
  uint32_t avail = heap::max_avail();
  // With 20000 bytes available and 100 per line, (20000 - 16384) / 100 gives 36 lines. The line
  // buffer is already taken and not counted.
  uint32_t heap_lines = avail > kHeapKeepFree ? (avail - kHeapKeepFree) / bytes_per_line : 0;
  // A capacity below one line gives lines == 0 and is no error: set-up then completes without a
  // bitmap.
  if (lines > 0 && heap_lines == 0) {
    free_all(m);
    m.error = kErrNoBlock;
    return;
  }
  if (lines > heap_lines) lines = heap_lines;
  if (lines > 0) {
    m.bitmap_size = lines * bytes_per_line;
    m.bitmap = static_cast<uint8_t*>(heap::get(m.bitmap_size));
    if (!m.bitmap) {
      free_all(m);
      m.error = kErrNoBlock;
      return;
    }
  }
  m.stage = 2;
  m.lines = static_cast<int16_t>(lines);
  m.stage = 5;
}

uint16_t mem_error(const PageMemory& m) { return m.error; }

int16_t mem_lines(const PageMemory& m) { return m.lines; }

void mem_clear(PageMemory& m) {
  if (m.stage < 5) {
    m.error = kErrClearEarly;
    return;
  }
  if (m.bitmap) std::memset(m.bitmap, 0, m.bitmap_size);
  if (m.line_buffer) std::memset(m.line_buffer, 0, m.bytes_per_line);
}

void mem_fetch_line(PageMemory& m, int32_t line_in_band) {
  if (!m.line_buffer) return;
  uint64_t o = static_cast<uint64_t>(line_in_band < 0 ? 0 : line_in_band) * m.bytes_per_line;
  if (line_in_band < 0 || o + m.bytes_per_line > m.bitmap_size) {
    std::memset(m.line_buffer, 0, m.bytes_per_line);
    return;
  }
  std::memcpy(m.line_buffer, m.bitmap + o, m.bytes_per_line);
}

FarPtr mem_line_buffer(const PageMemory& m) { return FarPtr{m.line_segment, 0}; }

const uint8_t* mem_line_data(const PageMemory& m) { return m.line_buffer; }

uint16_t mem_bytes_per_line(const PageMemory& m) { return m.bytes_per_line; }

void mem_release(PageMemory& m) {
  if (m.stage == 0) {
    m.error = kErrNotSetUp;
    return;
  }
  free_all(m);
}

// Set-up over an existing page and release both return the mode to kModeSet, so it is set after
// mem_init.
void mem_set_write_mode(PageMemory& m, uint16_t mode) { m.write_mode = mode; }

// Takes effect at the next mem_init; a page already set up keeps its lines.
void mem_set_capacity(uint32_t bytes) { g_capacity_override = bytes; }

int mem_stage(const PageMemory& m) { return m.stage; }

}  // namespace pagemem
