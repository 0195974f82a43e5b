// The graphics library in-process on the headless backend: primitives against
// hand-checked pixel pictures, images, fonts, result codes, recording.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/vectors.h"
#include "platform/graph/graph.h"
#include "platform/input/mouse.h"
#include "platform/input/mousesource.h"
#include "platform/video/video.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

void start(const char* mode = "vga") {
  setenv("ZEVANORT_VIDEO", "headless", 1);
  setenv("ZEVANORT_GRAPHICS", mode, 1);
  unsetenv("ZEVANORT_SCRIPT");
  graph::init_graph();
  ASSERT_EQ(graph::graph_result(), graph::grOk);
}

// Every pixel that is not colour 0.
Pixels lit() {
  Pixels p;
  const uint8_t* fb = graph::framebuffer();
  for (int y = 0; y < graph::screen_height(); ++y)
    for (int x = 0; x < graph::screen_width(); ++x)
      if (fb[y * graph::screen_width() + x]) p.insert({x, y});
  return p;
}

// A picture: 'X' is a lit pixel, the top left character stands at (x0, y0).
Pixels picture(int x0, int y0, const std::vector<std::string>& rows) {
  Pixels p;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == 'X') p.insert({x0 + static_cast<int>(x), y0 + static_cast<int>(y)});
  return p;
}

struct Box {
  int x1, y1, x2, y2;
};
Box bounds(const Pixels& p) {
  Box b{1 << 20, 1 << 20, -1, -1};
  for (auto [x, y] : p) {
    b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
    b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
  }
  return b;
}

class Graph : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
};

TEST_F(Graph, LinesFollowBresenhamInBothDirectionsAndThickness) {
  struct Case {
    int x1, y1, x2, y2, thickness;
    std::vector<std::string> rows;  // drawn from (10, 10)
  };
  const Case cases[] = {
      {10, 10, 14, 12, 1, {"XX...", "..XX.", "....X"}},
      {14, 12, 10, 10, 1, {"XX...", "..XX.", "....X"}},  // the reverse covers the same pixels
      {10, 10, 11, 13, 1, {"X.", "X.", ".X", ".X"}},
      {10, 10, 13, 13, 1, {"X...", ".X..", "..X.", "...X"}},
      {10, 10, 10, 10, 1, {"X"}},
      // Thick: three parallel lines across the major direction.
      {10, 11, 13, 11, 3, {"XXXX", "XXXX", "XXXX"}},
      {11, 10, 11, 12, 3, {"XXX", "XXX", "XXX"}},
      {10, 11, 14, 12, 3, {"XXX..", "XXXXX", "XXXXX", "...XX"}},
  };
  for (const Case& c : cases) {
    start();
    graph::set_color(15);
    graph::set_line_thickness(c.thickness);
    graph::line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit(), picture(10, 10, c.rows))
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " t" << c.thickness;
  }
}

TEST_F(Graph, RectangleCircleAndBar) {
  graph::set_color(2);
  graph::rectangle(13, 12, 10, 10);  // corners in any order
  EXPECT_EQ(lit(), picture(10, 10, {"XXXX", "X..X", "XXXX"}));

  struct Case {
    int r;
    std::vector<std::string> rows;  // centred at (20, 20)
  };
  const Case circles[] = {
      {0, {"X"}},
      {1, {".X.", "X.X", ".X."}},
      {2, {".XXX.", "X...X", "X...X", "X...X", ".XXX."}},
      {3, {"..XXX..", ".X...X.", "X.....X", "X.....X", "X.....X", ".X...X.", "..XXX.."}},
  };
  for (const Case& c : circles) {
    start();
    graph::set_color(4);
    graph::circle(20, 20, c.r);
    EXPECT_EQ(lit(), picture(20 - c.r, 20 - c.r, c.rows)) << "radius " << c.r;
  }

  // A thick circle is the circles of radius r - 1, r and r + 1.
  start();
  graph::set_line_thickness(graph::kThickWidth);
  graph::circle(20, 20, 2);
  Pixels thick = lit();
  start();
  for (int r = 1; r <= 3; ++r) graph::circle(20, 20, r);
  EXPECT_EQ(thick, lit());

  // A bar is filled in the fill colour, corners in any order, clipped.
  start();
  graph::set_fill_style_solid(9);
  graph::bar(2, 1, -5, -5);
  graph::bar(638, 478, 700, 700);
  EXPECT_EQ(lit(),
            (Pixels{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {638, 478}, {639, 478}, {638, 479}, {639, 479}}));
  EXPECT_EQ(graph::get_pixel(639, 479), 9);
}

// Figures wholly off the screen draw nothing, do not crash (a bar right of
// the screen once reached memset with a negative width) and cost nothing
// (a line to x = 2e9 once took seconds).
TEST_F(Graph, OffScreenFiguresDrawNothingAndCostNothing) {
  constexpr int kFar = 2000000000;
  struct Case {
    const char* what;
    void (*draw)();
  };
  const Case cases[] = {
      {"bar right", [] { graph::bar(650, 10, 700, 20); }},
      {"bar left", [] { graph::bar(-100, 10, -1, 20); }},
      {"bar above", [] { graph::bar(10, -50, 20, -1); }},
      {"bar below", [] { graph::bar(10, 480, 20, 600); }},
      {"bar far right", [] { graph::bar(kFar, 0, kFar + 100, 10); }},
      {"bar far left", [] { graph::bar(-kFar, 0, -kFar - 100, 10); }},
      {"rectangle right", [] { graph::rectangle(650, 10, 700, 20); }},
      {"line right, long", [] { graph::line(700, 0, kFar, 5); }},
      {"line left, long", [] { graph::line(-kFar, -kFar, -1, kFar); }},
      {"line above, long", [] { graph::line(0, -10, kFar, -10); }},
      {"line below, long", [] { graph::line(0, 500, 0, kFar); }},
      {"line corner to corner far out", [] { graph::line(-kFar, -kFar, kFar, -kFar + 1); }},
      {"circle far right", [] { graph::circle(kFar, 240, 100); }},
      {"circle left", [] { graph::circle(-1000, 240, 500); }},
      {"circle round the screen", [] { graph::circle(320, 240, kFar); }},
      {"circle above, huge", [] { graph::circle(320, -kFar, kFar - 1000); }},
      {"text right", [] { graph::out_text_xy(700, 10, "Ok"); }},
      {"text far left", [] { graph::out_text_xy(-kFar, 10, "Ok"); }},
      {"image right",
       [] {
         static uint8_t img[10] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
         graph::put_image(kFar, 10, img, graph::kCopyPut);
       }},
  };
  for (int thickness : {graph::kNormWidth, graph::kThickWidth}) {
    for (const Case& c : cases) {
      start();
      graph::set_color(15);
      graph::set_fill_style_solid(15);
      graph::set_line_thickness(thickness);
      auto t0 = std::chrono::steady_clock::now();
      c.draw();
      auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      EXPECT_EQ(lit(), Pixels{}) << c.what << " t" << thickness;
      EXPECT_LT(ms, 50.0) << c.what << " t" << thickness;
    }
  }
}

// Clipped figures keep the pixels of the whole walk: the visible part of a
// long line and of a large circle against a plain walk over every step.
TEST_F(Graph, PartlyVisibleFiguresKeepThePixelsOfTheWholeWalk) {
  auto walk_line = [](int x1, int y1, int x2, int y2) {
    Pixels p;
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    bool x_major = dx >= dy;
    if (x_major ? x1 > x2 : y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    int major = x_major ? dx : dy, minor = x_major ? dy : dx;
    int step = (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    int d = 2 * minor - major, a = x_major ? x1 : y1, b = x_major ? y1 : x1;
    for (int i = 0; i <= major; ++i, ++a) {
      int x = x_major ? a : b, y = x_major ? b : a;
      if (x >= 0 && y >= 0 && x < 640 && y < 480) p.insert({x, y});
      if (d > 0) b += step, d -= 2 * major;
      d += 2 * minor;
    }
    return p;
  };
  const int lines[][4] = {{-5000, -300, 5000, 700},
                          {7000, 900, -3000, -20},
                          {300, -9000, 310, 9000},
                          {-20000, 479, 20000, 0},
                          {639, -1, -1, 479}};
  for (auto& l : lines) {
    start();
    graph::set_color(15);
    graph::line(l[0], l[1], l[2], l[3]);
    Pixels want = walk_line(l[0], l[1], l[2], l[3]);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(lit(), want) << l[0] << "," << l[1] << "-" << l[2] << "," << l[3];
  }

  auto walk_circle = [](int cx, int cy, int r) {
    Pixels p;
    int x = 0, y = r, d = 1 - r;
    while (x <= y) {
      const int pts[8][2] = {{x, y}, {y, x}, {-x, y}, {-y, x}, {x, -y}, {y, -x}, {-x, -y}, {-y, -x}};
      for (auto& q : pts) {
        int px = cx + q[0], py = cy + q[1];
        if (px >= 0 && py >= 0 && px < 640 && py < 480) p.insert({px, py});
      }
      if (d < 0) d += 2 * x + 3;
      else d += 2 * (x - y) + 5, --y;
      ++x;
    }
    return p;
  };
  const int circles[][3] = {{320, 3100, 3000}, {-2000, 240, 2300}, {320, 240, 350}, {100, 100, 37}, {639, 0, 1}};
  for (auto& c : circles) {
    start();
    graph::set_color(15);
    graph::circle(c[0], c[1], c[2]);
    Pixels want = walk_circle(c[0], c[1], c[2]);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(lit(), want) << c[0] << "," << c[1] << " r" << c[2];
  }
}

TEST_F(Graph, PixelsOffScreenAreIgnoredAndReadAsZero) {
  graph::put_pixel(-1, 5, 15);
  graph::put_pixel(640, 5, 15);
  graph::put_pixel(5, 480, 15);
  graph::put_pixel(639, 479, 0x1C);  // colours are taken modulo 16
  EXPECT_EQ(lit(), (Pixels{{639, 479}}));
  EXPECT_EQ(graph::get_pixel(639, 479), 12);
  EXPECT_EQ(graph::get_pixel(-1, 0), 0);
  EXPECT_EQ(graph::get_pixel(0, 480), 0);
}

TEST_F(Graph, ImageSizeKeepsTheClassicLayoutAndItsLimit) {
  struct Case {
    int x1, y1, x2, y2;
    uint32_t size;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 10},                                                        // 6 + 1 row x 4 planes x 1 byte
      {0, 0, 7, 0, 10},        {0, 0, 8, 0, 14}, {9, 3, 0, 0, 6 + 4 * 4 * 2},  // corners in any order
      {0, 0, 639, 0, 326},                                                     // one screen row
      {0, 0, 639, 203, 65286},  // the largest full-width image under 64 KB
      {0, 0, 639, 204, 0},      // 65606 bytes: too large
      {0, 0, 639, 479, 0},      // the whole screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(graph::image_size(c.x1, c.y1, c.x2, c.y2), c.size) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

TEST_F(Graph, GetAndPutImageRoundTrip) {
  // Every colour, in a width that is no multiple of 8.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) graph::put_pixel(3 + x, 2 + y, (x + 3 * y) % 16);
  std::vector<uint8_t> buf(graph::image_size(3, 2, 15, 6));
  graph::get_image(3, 2, 15, 6, buf.data());
  EXPECT_EQ(graph::graph_result(), graph::grOk);
  graph::put_image(100, 50, buf.data(), graph::kCopyPut);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(graph::get_pixel(100 + x, 50 + y), (x + 3 * y) % 16) << x << "," << y;
  // Copy mode overwrites with colour 0 too.
  graph::set_fill_style_solid(14);
  graph::bar(200, 200, 220, 220);
  graph::put_image(200, 200, buf.data(), graph::kCopyPut);
  EXPECT_EQ(graph::get_pixel(200, 200), 0);
  EXPECT_EQ(graph::get_pixel(213, 200), 14);
  // An image put partly off the screen is clipped, on every side.
  graph::put_image(630, 477, buf.data(), graph::kCopyPut);
  EXPECT_EQ(graph::get_pixel(639, 479), (9 + 3 * 2) % 16);
  graph::put_image(-12, -4, buf.data(), graph::kCopyPut);
  EXPECT_EQ(graph::get_pixel(0, 0), (12 + 3 * 4) % 16);

  // With its size given, an image whose head claims more than the buffer
  // holds (a damaged file) is refused instead of read past its end.
  const std::vector<uint8_t> good = buf;
  graph::put_image(300, 300, good.data(), static_cast<uint32_t>(good.size()), graph::kCopyPut);
  EXPECT_EQ(graph::graph_result(), graph::grOk);
  EXPECT_EQ(graph::get_pixel(301, 300), 1);
  std::vector<uint8_t> bad = good;
  bad[1] = 0x10;  // width 4109
  graph::put_image(400, 300, bad.data(), static_cast<uint32_t>(bad.size()), graph::kCopyPut);
  EXPECT_EQ(graph::graph_result(), graph::grError);
  EXPECT_EQ(graph::get_pixel(401, 300), 0);
}

TEST_F(Graph, BitmapFontComesFromTheConsoleFontInCp437) {
  EXPECT_EQ(graph::text_width("Abc"), 24);
  EXPECT_EQ(graph::text_height("Abc"), 8);
  graph::set_color(15);
  // Full block, lower half block, blank, upper half block.
  graph::out_text_xy(0, 0, "\xDB\xDC \xDF");
  const std::string top = "XXXXXXXX................XXXXXXXX", bottom = "XXXXXXXXXXXXXXXX................";
  EXPECT_EQ(lit(), picture(0, 0, {top, top, top, top, bottom, bottom, bottom, bottom}));

  // Size n scales the cell; centre justification starts half a width left.
  start();
  graph::set_text_style(graph::kDefaultFont, graph::kHorizDir, 2);
  EXPECT_EQ(graph::text_width("\xDB"), 16);
  EXPECT_EQ(graph::text_height("H"), 16);
  graph::set_text_justify(graph::kCenterText, graph::kTopText);
  graph::out_text_xy(100, 50, "\xDB");
  EXPECT_EQ(bounds(lit()).x1, 92);
  EXPECT_EQ(bounds(lit()).x2, 107);
  EXPECT_EQ(bounds(lit()).y2, 65);

  // The German letters and the pictures of 01h-1Fh are glyphs of their own,
  // not '?' and not the base letters.
  auto glyph = [](const char* c) {
    start();
    graph::out_text_xy(0, 0, c);
    return lit();
  };
  EXPECT_NE(glyph("\x84"), glyph("a"));  // ä
  EXPECT_NE(glyph("\x84"), glyph("?"));
  EXPECT_NE(glyph("\xE1"), glyph("?"));  // ß
  EXPECT_NE(glyph("\x01"), glyph("?"));  // smiling face
  EXPECT_NE(glyph("\x01"), Pixels{});
  EXPECT_EQ(glyph("\x9A").size() > 8, true);  // Ü
}

// The title panel at 640 x 480 runs from (21, 15) to (340, 159) with an
// outline 3 pixels thick; the name at size 8 with its top at y = 11 and the
// version line at size 3 above Y/4 must both lie inside it, one under the other.
TEST_F(Graph, TriplexNameAndVersionFitTheTitlePanel) {
  const double X = graph::get_max_x(), Y = graph::get_max_y();
  const double centre = (X / 2 + X / 15) / 2;
  graph::set_color(15);
  graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 8);
  int w = graph::text_width("ZEVANORT");
  int x = static_cast<int>(centre - w / 2.0);
  EXPECT_EQ(static_cast<int>(Y / 40), 11);
  graph::out_text_xy(x, 11, "ZEVANORT");
  Box name = bounds(lit());
  EXPECT_GT(name.x1, 21 + 1);
  EXPECT_LT(name.x2, 340 - 1);
  EXPECT_GT(name.y1, 15 + 1);
  EXPECT_LE(name.x2 - name.x1 + 1, w + 1);

  start();
  graph::set_color(15);
  graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 3);
  int vw = graph::text_width("Version 1.0");
  int vy = static_cast<int>(Y / 4 - graph::text_height("H"));
  graph::out_text_xy(static_cast<int>(centre - vw / 2.0), vy, "Version 1.0");
  Box version = bounds(lit());
  EXPECT_GT(version.y1, name.y2);
  EXPECT_LT(version.y2, 159 - 1);
  EXPECT_GT(version.x1, 21 + 1);
  EXPECT_LT(version.x2, 340 - 1);
  // Sizes scale the stroked font: size 3 is less than half as wide as size 8.
  graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 8);
  EXPECT_GT(graph::text_width("Version 1.0"), 2 * vw);
}

TEST_F(Graph, ModesAndResultCodes) {
  struct Case {
    const char* mode;
    int result, max_y;
  };
  const Case cases[] = {{"vga", graph::grOk, 479},
                        {"ega", graph::grOk, 349},
                        {"cga", graph::grOk, 199},
                        {"CGA", graph::grOk, 199},
                        {"xga", graph::grInvalidMode, -1}};
  for (const Case& c : cases) {
    setenv("ZEVANORT_GRAPHICS", c.mode, 1);
    graph::init_graph();
    EXPECT_EQ(graph::graph_result(), c.result) << c.mode;
    EXPECT_EQ(graph::graph_result(), graph::grOk) << "reading the result resets it";
    if (c.max_y > 0) {
      EXPECT_EQ(graph::get_max_x(), 639);
      EXPECT_EQ(graph::get_max_y(), c.max_y) << c.mode;
    }
  }
  setenv("ZEVANORT_GRAPHICS", "vga", 1);
  setenv("ZEVANORT_VIDEO", "teletype", 1);
  graph::init_graph();
  EXPECT_EQ(graph::graph_result(), graph::grNotDetected);
  EXPECT_EQ(graph::grapherror_msg(graph::grNotDetected), "Graphics hardware not detected");
  EXPECT_EQ(graph::grapherror_msg(graph::grOk), "No error");
  EXPECT_EQ(graph::grapherror_msg(graph::grNoLoadMem), "Not enough memory to load driver");
}

TEST_F(Graph, RecordingListsTheOperationsWithTheirState) {
  graph::record(true);
  graph::clear_recorded();
  graph::set_fill_style_solid(7);
  graph::bar(21, 15, 340, 159);
  graph::set_color(4);
  graph::set_line_thickness(graph::kThickWidth);
  graph::rectangle(21, 15, 340, 159);
  graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 8);
  graph::out_text_xy(33, 11, "ZEVANORT");
  graph::record(false);
  graph::line(0, 0, 1, 1);  // not recorded
  const auto& ops = graph::recorded();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].name, "bar");
  EXPECT_EQ(ops[0].args, (std::vector<int>{21, 15, 340, 159, 7}));
  EXPECT_EQ(ops[1].name, "rectangle");
  EXPECT_EQ(ops[1].args, (std::vector<int>{21, 15, 340, 159, 4, 3}));
  EXPECT_EQ(ops[2].name, "text");
  EXPECT_EQ(ops[2].args, (std::vector<int>{33, 11, 4, graph::kTriplexFont, 8, graph::kLeftText, graph::kTopText}));
  EXPECT_EQ(ops[2].text, "ZEVANORT");
  // The thick outline covers rows 14 to 16 of the top edge.
  const int column[] = {graph::get_pixel(300, 13), graph::get_pixel(300, 14), graph::get_pixel(300, 16),
                        graph::get_pixel(300, 17)};
  EXPECT_EQ(std::vector<int>(column, column + 4), (std::vector<int>{0, 4, 4, 7}));
  graph::clear_recorded();
  EXPECT_TRUE(graph::recorded().empty());
}

TEST(MouseDriver, ResetShowCounterAndMissingDriver) {
  auto call = [](uint16_t fn) {
    dos::Regs r;
    r.ax = fn;
    dos::intr(0x33, r);
    return r;
  };
  unsetenv("ZEVANORT_MOUSE");
  mouse::reset_state();
  mouse::install();
  dos::Regs r = call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);  // three buttons
  EXPECT_FALSE(mouse::pointer_shown()) << "hidden after a reset";
  call(1);
  EXPECT_TRUE(mouse::pointer_shown());
  call(1);  // a second show does not pile up
  call(2);
  EXPECT_FALSE(mouse::pointer_shown());
  call(2);
  call(1);
  EXPECT_FALSE(mouse::pointer_shown()) << "two hides need two shows";
  call(1);
  EXPECT_TRUE(mouse::pointer_shown());

  mouse::reset_state();
  setenv("ZEVANORT_MOUSE", "off", 1);
  mouse::install();
  EXPECT_EQ(dos::get_vector(0x33), nullptr);
  r = call(0);
  EXPECT_EQ(r.ax, 0);
  EXPECT_FALSE(mouse::pointer_shown());
  unsetenv("ZEVANORT_MOUSE");
  mouse::install();
}

}  // namespace
