#include <gtest/gtest.h>

#include <cstdlib>

#include "stub.h"

namespace {

using namespace pagemem;

// The line at y_in_band as page memory hands it out.
std::vector<uint8_t> fetch(int y) {
  mem_fetch_line(y);
  const uint8_t* p = mem_line_data();
  return std::vector<uint8_t>(p, p + mem_bytes_per_line());
}

TEST(PageMemory, LinesThatFit) {
  struct Case {
    const char* name;
    uint32_t heap, capacity;  // 0: unlimited
    uint16_t bytes_per_line;
    int16_t page_lines;
    uint16_t error;
    int16_t lines;
  } cases[] = {
      {"page fits", 0, 0, 38, 400, 0, 400},
      {"capacity gives bands", 0, 15200, 38, 1000, 0, 400},
      {"capacity not a whole line count", 0, 15237, 38, 1000, 0, 400},
      {"capacity above the page", 0, 1 << 20, 38, 1000, 0, 1000},
      {"a line longer than all memory", 0, 37, 38, 1000, 0, 0},
      // The heap keeps 16 KB free beside the line buffer.
      {"heap gives part of the page", 38 + 16384 + 3800, 0, 38, 1000, 0, 100},
      {"heap gives not one line", 38 + 16384 + 37, 0, 38, 1000, kErrNoBlock, 0},
      {"line buffer does not fit", 38, 0, 38, 1000, kErrLineBuffer, 0},
  };
  for (const auto& c : cases) {
    stub::setup();
    heap::set_capacity(c.heap);
    mem_set_capacity(c.capacity);
    mem_init(c.bytes_per_line, c.page_lines);
    EXPECT_EQ(mem_error(), c.error) << c.name;
    EXPECT_EQ(mem_lines(), c.lines) << c.name;
    EXPECT_EQ(mem_stage(), c.error ? 0 : 5) << c.name;
    mem_release();
    EXPECT_EQ(mem_error(), c.error ? kErrNotSetUp : 0) << c.name;
    heap::set_capacity(0);
  }
}

TEST(PageMemory, CapacityComesFromTheSetting) {
  stub::setup();
  setenv("ZEVANORT_PAGE_MEMORY", "7600", 1);
  mem_init(38, 1000);
  unsetenv("ZEVANORT_PAGE_MEMORY");
  EXPECT_EQ(mem_lines(), 200);
  mem_release();
}

TEST(PageMemory, PixelsInsideTheLimitsOnly) {
  stub::setup();
  mem_init(38, 10);
  mem_clear();
  // Band of lines 100 .. 109 of a page 300 wide.
  mem_set_limits(100, 109, 300, 1000, 0, 0, 32000, 32000, false);
  mem_set_pixel(0, 0);    // first pixel: top bit of byte 0
  mem_set_pixel(9, 0);    // byte 1, second bit
  mem_set_pixel(299, 9);  // last pixel of the last line
  mem_set_pixel(300, 1);  // x = width: outside
  mem_set_pixel(-1, 1);   // negative x: outside
  mem_set_pixel(5, -1);   // above the band
  mem_set_pixel(5, 10);   // below the band
  auto l0 = fetch(0), l1 = fetch(1), l9 = fetch(9);
  EXPECT_EQ(l0[0], 0x80);
  EXPECT_EQ(l0[1], 0x40);
  EXPECT_EQ(l9[37], 0x10);  // pixel 299 = byte 37, bit 3
  EXPECT_EQ(l1, std::vector<uint8_t>(38, 0));

  // Clip rectangle and write modes.
  mem_set_limits(100, 109, 300, 1000, 10, 100, 20, 105, true);
  mem_set_pixel(9, 2);
  mem_set_pixel(10, 2);
  EXPECT_EQ(fetch(2)[1], 0x20);
  EXPECT_EQ(fetch(2)[0], 0x00);
  mem_set_limits(100, 109, 300, 1000, 0, 0, 32000, 32000, false);
  mem_set_write_mode(kModeToggle);
  mem_set_pixel(0, 0);
  mem_set_pixel(1, 0);
  mem_set_write_mode(kModeClear);
  mem_set_pixel(9, 0);
  mem_set_write_mode(kModeSet);
  EXPECT_EQ(fetch(0)[0], 0x40);
  EXPECT_EQ(fetch(0)[1], 0x00);

  mem_clear();
  EXPECT_EQ(fetch(9), std::vector<uint8_t>(38, 0));
  mem_release();
}

TEST(PageMemory, MisuseSetsItsErrors) {
  stub::setup();
  mem_clear();
  EXPECT_EQ(mem_error(), kErrClearEarly);
  EXPECT_EQ(mem_stage(), 0);
  mem_release();
  EXPECT_EQ(mem_error(), kErrNotSetUp);
  mem_init(38, 10);
  EXPECT_EQ(mem_error(), 0);
  mem_release();
  mem_release();  // the exit handler's second release
  EXPECT_EQ(mem_error(), kErrNotSetUp);
}

}  // namespace
