#include <gtest/gtest.h>

#include "stub.h"

namespace {

using stub::calls;

TEST(CallModule, VectorCoordinatesAreClampedAndTurnedUp) {
  struct Case {
    int16_t x, y, h;
    uint16_t bx, cx;
  } cases[] = {
      {-5, -5, 1000, 0, 1000},    {10, 1200, 1000, 10, 0}, {5000, 0, 1000, 5000, 1000},  // x is not clamped above
      {300, 250, 1000, 300, 750}, {0, 1000, 1000, 0, 0},   {-32768, 32767, 32767, 0, 0},
  };
  for (const auto& c : cases) {
    stub::setup();
    ASSERT_EQ(adi::adi_vector_start(), 0);
    calls.clear();
    adi::adi_move(c.x, c.y, c.h);
    adi::adi_draw(c.x, c.y, c.h);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ax, adi::kVMove);
    EXPECT_EQ(calls[1].ax, adi::kVDraw);
    for (const auto& call : calls) {
      EXPECT_EQ(call.bx, c.bx) << c.x << "," << c.y;
      EXPECT_EQ(call.cx, c.cx) << c.x << "," << c.y;
    }
  }
}

TEST(CallModule, StartsAndTheirAnswers) {
  // Vector start: start with BX = 1, then start notice, then pen 1.
  stub::setup();
  EXPECT_EQ(adi::adi_vector_start(), 0);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].ax, adi::kVStart);
  EXPECT_EQ(calls[0].bx, 1);
  EXPECT_EQ(calls[1].ax, adi::kVStartNotice);
  EXPECT_EQ(calls[2].ax, adi::kVPen);
  EXPECT_EQ(calls[2].bx, 1);

  // A vector driver answering 2 is a driver error; no notice or pen follow.
  stub::setup();
  stub::vector_start_answer = 2;
  EXPECT_EQ(adi::adi_vector_start(), -3);
  EXPECT_EQ(calls.size(), 1u);

  // Raster start: width and height in CX and DX; only AX = 1 is ready.
  for (uint16_t answer : {0, 2}) {
    stub::setup();
    stub::raster_start_answer = answer;
    EXPECT_EQ(adi::adi_raster_start(300, 225), -3);
  }
  stub::setup();
  EXPECT_EQ(adi::adi_raster_start(300, 225), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ax, adi::kRStart);
  EXPECT_EQ(calls[0].bx, 1);
  EXPECT_EQ(calls[0].cx, 300);
  EXPECT_EQ(calls[0].dx, 225);
}

TEST(CallModule, WithoutADriverStartsFailAndCallsAreSkipped) {
  stub::setup(false);
  EXPECT_EQ(adi::adi_vector_start(), -2);
  EXPECT_EQ(adi::adi_raster_start(300, 225), -2);
  // The driver hooks its vector later: calls still go nowhere until a start
  // finds it.
  dos::set_vector(adi::kVectorInt, stub::vector_handler);
  dos::set_vector(adi::kRasterInt, stub::raster_handler);
  adi::adi_move(1, 1, 10);
  adi::adi_pen(2);
  adi::adi_vector_end();
  adi::adi_raster_end();
  adi::adi_raster_abort();
  adi::adi_raster_line(0, 1);
  EXPECT_TRUE(calls.empty());
}

TEST(CallModule, RasterLineCountsTheBytesWithInk) {
  struct Case {
    const char* name;
    std::vector<int> pixels;  // x of inked pixels on line 0
    uint16_t ax;
  } cases[] = {
      {"blank line", {}, 0},
      {"ink in the first byte only", {0}, 1},
      {"ink in the last pixel of byte 0", {7}, 1},
      {"ink in byte 1", {8}, 2},
      {"a gap then ink at the end", {3, 299}, 38},
  };
  for (const auto& c : cases) {
    stub::setup();
    ASSERT_EQ(adi::adi_raster_start(300, 2), 0);
    pagemem::mem_init(38, 2);
    pagemem::mem_clear();
    pagemem::mem_set_limits(0, 1, 300, 2, 0, 0, 299, 1, false);
    for (int x : c.pixels) pagemem::mem_set_pixel(x, 0);
    calls.clear();
    adi::adi_raster_line(0, 7);
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].ax, c.ax) << c.name;
    EXPECT_EQ(calls[0].dx, 7) << c.name;
    // The bytes behind the count are zero.
    for (size_t i = c.ax; i < calls[0].line.size(); ++i) EXPECT_EQ(calls[0].line[i], 0) << c.name;
    pagemem::mem_release();
  }
}

}  // namespace
