#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/dos/cp437.h"
#include "stub.h"

namespace {

using namespace device;
using stub::calls;

struct Pt {
  int x, y;
  bool operator==(const Pt&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pt& p) { return os << "(" << p.x << "," << p.y << ")"; }

// The moves and draws of a vector page, back in kernel coordinates (y down)
// for a page of height h; the start calls are dropped.
struct Path {
  std::vector<char> kind;  // 'm' or 'd'
  std::vector<Pt> pt;
};
Path vector_path(int h) {
  Path p;
  for (const auto& c : calls) {
    if (c.ax != adi::kVMove && c.ax != adi::kVDraw) continue;
    p.kind.push_back(c.ax == adi::kVMove ? 'm' : 'd');
    p.pt.push_back({c.bx, h - c.cx});
  }
  return p;
}

void open_vector(int16_t w = 10000, int16_t h = 10000) {
  stub::setup();
  dev_open(kVector, w, h, 0);
  ASSERT_EQ(dev_result(), 0);
  calls.clear();
}

TEST(Kernel, CircleIsAMoveAndSixtyOneDraws) {
  open_vector();
  dev_circle(1000, 1000, 100);
  Path p = vector_path(10000);
  ASSERT_EQ(p.pt.size(), 62u);
  EXPECT_EQ(p.kind[0], 'm');
  EXPECT_EQ(p.pt[0], (Pt{1100, 1000}));
  for (size_t i = 1; i < p.kind.size(); ++i) EXPECT_EQ(p.kind[i], 'd');
  EXPECT_EQ(p.pt[1], (Pt{1099, 999}));    // 1 degree: Trunc(99.98), Trunc(1.745)
  EXPECT_EQ(p.pt[16], (Pt{999, 901}));    // 91 degrees
  EXPECT_EQ(p.pt[60], (Pt{1099, 1008}));  // 355 degrees
  EXPECT_EQ(p.pt[61], (Pt{1100, 1000}));  // back to 0 degrees
}

TEST(Kernel, ArcCases) {
  struct Case {
    const char* name;
    int16_t x, y, a1, a2, r;
    size_t points;  // the move included
    Pt first, last;
  } cases[] = {
      {"0 to 0: a move, nothing drawn", 5000, 5000, 0, 0, 100, 1, {5100, 5000}, {5100, 5000}},
      {"90 to 45 is 45 to 90", 5000, 5000, 90, 45, 1000, 10, {5707, 4293}, {5000, 4000}},
      {"quarter 90 to 180", 5000, 5000, 90, 180, 4000, 17, {5000, 1000}, {1000, 5000}},
      // 30 degrees: sin is exactly 0.5, so y is 5000 - 2000, not 5000 - 1999.
      {"30 degrees lands on the whole unit", 5000, 5000, 30, 30, 4000, 1, {8464, 3000}, {8464, 3000}},
      {"150 degrees", 5000, 5000, 150, 150, 4000, 1, {1536, 3000}, {1536, 3000}},
      {"60 degrees", 5000, 5000, 60, 60, 4000, 1, {7000, 1536}, {7000, 1536}},
      {"angles above 360 wrap", 5000, 5000, 390, 390, 4000, 1, {8464, 3000}, {8464, 3000}},
  };
  for (const auto& c : cases) {
    open_vector();
    dev_arc(c.x, c.y, c.a1, c.a2, c.r);
    EXPECT_EQ(dev_result(), 0) << c.name;
    Path p = vector_path(10000);
    ASSERT_EQ(p.pt.size(), c.points) << c.name;
    EXPECT_EQ(p.kind[0], 'm') << c.name;
    EXPECT_EQ(p.pt.front(), c.first) << c.name;
    EXPECT_EQ(p.pt.back(), c.last) << c.name;
  }
}

TEST(Kernel, ArcWhoseLastStepEndsOnTheEndAngleDrawsItTwice) {
  open_vector();
  dev_arc(5000, 5000, 0, 7, 1000);  // points at 1, 7 and the end 7 again
  Path p = vector_path(10000);
  ASSERT_EQ(p.pt.size(), 4u);
  EXPECT_EQ(p.pt[2], p.pt[3]);
}

TEST(Kernel, NegativeAngleIsAnErrorAndDrawsNothing) {
  for (auto [a1, a2] : {std::pair<int16_t, int16_t>{-10, 90}, {90, -10}}) {
    open_vector();
    dev_arc(5000, 5000, a1, a2, 100);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dev_result(), -11);
    EXPECT_EQ(dev_result(), 0);
  }
}

TEST(Kernel, RectangleAndLineInVectorMode) {
  open_vector(4000, 1000);
  dev_rectangle(10, 20, 30, 40);
  dev_line(1, 2, 3, 4);
  Path p = vector_path(1000);
  EXPECT_EQ(std::string(p.kind.begin(), p.kind.end()), "mddddmd");
  std::vector<Pt> want = {{10, 20}, {30, 20}, {30, 40}, {10, 40}, {10, 20}, {1, 2}, {3, 4}};
  EXPECT_EQ(p.pt, want);
}

TEST(Kernel, TheSineAndCosineTablesAreCorrectlyRounded) {
  struct Case {
    int a;
    double sin, cos;
  } exact[] = {
      {0, 0, 1},
      {30, 0.5, std::sqrt(3.0) / 2},
      {45, std::sqrt(0.5), std::sqrt(0.5)},
      {60, std::sqrt(3.0) / 2, 0.5},
      {90, 1, 0},
      {120, std::sqrt(3.0) / 2, -0.5},
      {150, 0.5, -std::sqrt(3.0) / 2},
      {180, 0, -1},
      {210, -0.5, -std::sqrt(3.0) / 2},
      {270, -1, 0},
      {300, -std::sqrt(3.0) / 2, 0.5},
      {330, -0.5, std::sqrt(3.0) / 2},
  };
  for (const auto& c : exact) {
    EXPECT_EQ(dev_sin(c.a), c.sin) << c.a;
    EXPECT_EQ(dev_cos(c.a), c.cos) << c.a;
  }
  // Every entry is within half a unit in the last place of the true value
  // (taken in long double).
  const long double pi = 3.14159265358979323846264338327950288L;
  auto half_ulp = [](double v) { return (std::nextafter(std::fabs(v), 2.0) - std::fabs(v)) / 2.0L; };
  for (int a = 0; a < 360; ++a) {
    if (a % 90 == 0) continue;  // exact, above
    long double s = std::sin(a * pi / 180), c = std::cos(a * pi / 180);
    EXPECT_LE(std::fabs(dev_sin(a) - s), half_ulp(dev_sin(a)) * 1.001L) << a;
    EXPECT_LE(std::fabs(dev_cos(a) - c), half_ulp(dev_cos(a)) * 1.001L) << a;
  }
}

TEST(Kernel, StatusAfterFailedOpens) {
  struct Case {
    const char* name;
    uint8_t mode;
    bool hook;
    uint16_t vector_answer, raster_answer;
    int16_t w, h;
    int16_t status;
    size_t driver_calls;
  } cases[] = {
      {"no vector driver", kVector, false, 0, 1, 100, 100, -2, 0},
      {"no raster driver", kRaster, false, 0, 1, 100, 100, -2, 0},
      {"vector driver answers 2", kVector, true, 2, 1, 100, 100, -3, 1},
      {"raster driver answers 0", kRaster, true, 0, 0, 100, 100, -3, 1},
      {"page of width 0", kVector, true, 0, 1, 0, 100, -11, 0},
      {"page of negative height", kRaster, true, 0, 1, 300, -5, -11, 0},
  };
  for (const auto& c : cases) {
    stub::setup(c.hook);
    stub::vector_start_answer = c.vector_answer;
    stub::raster_start_answer = c.raster_answer;
    dev_open(c.mode, c.w, c.h, 0);
    EXPECT_EQ(calls.size(), c.driver_calls) << c.name;
    EXPECT_EQ(dev_result(), c.status) << c.name;
    EXPECT_EQ(dev_result(), 0) << c.name;  // read once, then reset
    dev_close();
    pagemem::mem_release();
  }
}

TEST(Kernel, RasterMemoryShortages) {
  struct Case {
    const char* name;
    uint32_t heap, capacity;
    int16_t status;
  } cases[] = {
      {"extent table larger than the heap", 1000 * 4 - 1, 0, -6},
      // Exactly equal: the table is not reserved, page memory then finds no room.
      {"extent table as large as the heap", 1000 * 4, 0, -4},
      {"heap too small for page memory", 1000 * 4 + 38 + 16384 + 10, 0, -4},
      {"page memory holds no line", 0, 37, -5},
  };
  for (const auto& c : cases) {
    stub::setup();
    heap::set_capacity(c.heap);
    pagemem::mem_set_capacity(c.capacity);
    dev_open(kRaster, 300, 1000, 0);
    EXPECT_EQ(dev_result(), c.status) << c.name;
    dev_close();
    heap::set_capacity(0);
  }
}

TEST(Kernel, VectorPageIsDoneAtOnce) {
  open_vector();
  EXPECT_TRUE(dev_done());
  dev_end_page();
  EXPECT_TRUE(calls.empty());
  dev_close();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ax, adi::kVEnd);
}

TEST(Kernel, Messages) {
  struct Case {
    int16_t code;
    const char* en;
    const char* de;
  } cases[] = {
      {0, "No error", "Fehlerfreie Ausführung"},
      {-1, "BGI graphics not installed", ""},
      {-2, "ADI driver not detected", "ADI Treiber nicht gefunden"},
      {-3, "ADI Driver error", "ADI-Treiber meldet einen Fehler"},
      {-4, "Memory unit error (not enough heap)", "Memory Unit Fehler (nicht genügend heap)"},
      {-6, "Out of memory in scan fill", "Nicht genug Speicher für gefüllte Objekte"},
      {-11, "Graphics error (generic error)", "Nicht näher klassifizierbarer Fehler"},
      {-14, "Invalid font number", "Kennziffer für Zeichensatz nicht definiert"},
      {-15, "", "Kein gültiger Fontfile-Name angegeben"},
      {-24, "", "Parallel-Schnittstelle nicht vorhanden"},
      {-16, "", ""},
      {1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dev_message_en(c.code), c.en) << c.code;
    EXPECT_EQ(dev_message_de(c.code), T(c.de)) << c.code;
  }
  EXPECT_EQ(dev_message_de(-11)[7], '\x84');  // "ä" in CP437
}

// ---- Raster pages and bands -------------------------------------------------

struct RasterRun {
  std::vector<stub::Call> lines;
  int passes = 0;
  std::vector<BandInfo> bands;  // at the start of each pass
};

// Opens a raster page with the given page memory capacity and draws the
// figures once per band, as the converter does.
RasterRun run_raster(int16_t w, int16_t h, uint32_t capacity, const std::function<void()>& draw) {
  stub::setup();
  pagemem::mem_set_capacity(capacity);
  dev_open(kRaster, w, h, 0);
  EXPECT_EQ(dev_result(), 0);
  RasterRun r;
  do {
    r.bands.push_back(dev_band_info());
    draw();
    dev_end_page();
    ++r.passes;
  } while (!dev_done() && r.passes < 1000);
  dev_close();
  r.lines = stub::lines();
  return r;
}

void figures() {
  dev_line(0, 0, 299, 999);
  dev_rectangle(10, 390, 290, 410);
  dev_circle(150, 800, 120);
  dev_arc(150, 300, 30, 200, 90);
  dev_line(-50, 500, 400, 520);  // runs off the page
  dev_line(5, 1200, 6, 990);     // leaves the page at the bottom
}

TEST(Kernel, RasterPageThatFitsSendsEveryLineOnce) {
  auto r = run_raster(300, 225, 0, [] { dev_line(10, 5, 10, 1); });
  EXPECT_EQ(r.passes, 1);
  ASSERT_EQ(r.lines.size(), 225u);
  for (size_t i = 0; i < r.lines.size(); ++i) {
    EXPECT_EQ(r.lines[i].dx, i + 1);
    bool ink = i >= 1 && i <= 5;  // the vertical line covers rows 1 to 5
    EXPECT_EQ(r.lines[i].ax, ink ? 2 : 0) << i;
    if (ink) {
      EXPECT_EQ(r.lines[i].line[1], 0x20) << i;  // x = 10
    }
  }
  EXPECT_EQ(calls.front().ax, adi::kRStart);
  EXPECT_EQ(calls.back().ax, adi::kREnd);
}

TEST(Kernel, ThousandLinesInBandsOfFourHundred) {
  auto r = run_raster(300, 1000, 400 * 38, figures);
  ASSERT_EQ(r.passes, 3);
  EXPECT_EQ(r.bands[0].band_count, 3);
  int first[] = {0, 400, 800}, last[] = {399, 799, 999};
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(r.bands[b].band_number, b + 1);
    EXPECT_EQ(r.bands[b].band_first, first[b]);
    EXPECT_EQ(r.bands[b].band_last, last[b]);
  }
  // Bands give the same lines as one band, and as bands of other sizes.
  auto one = run_raster(300, 1000, 0, figures);
  EXPECT_EQ(one.passes, 1);
  for (uint32_t lines : {1u, 7u, 333u, 999u}) {
    auto many = run_raster(300, 1000, lines * 38, figures);
    ASSERT_EQ(many.lines.size(), one.lines.size()) << lines;
    for (size_t i = 0; i < one.lines.size(); ++i) {
      EXPECT_EQ(many.lines[i].ax, one.lines[i].ax) << lines << " line " << i;
      EXPECT_EQ(many.lines[i].dx, one.lines[i].dx) << lines << " line " << i;
      EXPECT_EQ(many.lines[i].line, one.lines[i].line) << lines << " line " << i;
    }
  }
}

TEST(Kernel, BandsBelowTheDrawingAreSkipped) {
  struct Case {
    const char* name;
    int16_t lowest;  // y of the lowest line drawn
    size_t lines_sent;
  } cases[] = {
      {"drawing ends above band 2", 399, 400},
      {"lowest line is the first line of band 2", 400, 800},
      {"drawing reaches band 3", 800, 1000},
      {"a line wholly below the page still counts", 5000, 1000},
  };
  for (const auto& c : cases) {
    int16_t lowest = c.lowest;
    auto r = run_raster(300, 1000, 400 * 38, [lowest] { dev_line(20, 100, 30, lowest); });
    EXPECT_EQ(r.passes, 3) << c.name;
    ASSERT_EQ(r.lines.size(), c.lines_sent) << c.name;
    for (size_t i = 0; i < r.lines.size(); ++i) EXPECT_EQ(r.lines[i].dx, i + 1) << c.name;
    if (c.lowest < 1000) {
      EXPECT_GT(r.lines[c.lowest].ax, 0) << c.name << ": ink of the lowest line";
    }
  }
}

// The points of an arc as the drawing rules give them: P(a) = (x + Trunc(r
// cos a), y - Trunc(r sin a)), saturated to 16 bits, at a1, a1 + 1, every
// sixth degree after it while at most a2, and a2 again.
std::vector<Pt> arc_points(int x, int y, int a1, int a2, int r) {
  if (a1 > a2) std::swap(a1, a2);
  auto p = [&](int a) {
    auto sat = [](double v) { return static_cast<int>(std::clamp(v, -32768.0, 32767.0)); };
    return Pt{sat(x + std::trunc(r * dev_cos(a % 360))), sat(y - std::trunc(r * dev_sin(a % 360)))};
  };
  std::vector<Pt> pts{p(a1)};
  for (int a = a1 + 1; a <= a2; a += 6) {
    pts.push_back(p(a));
    if (a + 6 > a2) {
      pts.push_back(p(a2));
      break;
    }
  }
  return pts;
}

// Circles and arcs in raster mode, whole or cut by the page's edges and by
// the bands, small and large, set exactly the pixels of their lines drawn
// one by one between their points (and count alike for the bands below the
// drawing).
TEST(Kernel, RasterArcsSetThePixelsOfTheirLines) {
  struct Fig {
    int16_t x, y, a1, a2, r;
  };
  std::vector<Fig> figs = {
      {150, 100, 0, 360, 12},  {150, 100, 0, 360, 0},  {3, 100, 0, 360, 12},    {150, 198, 0, 360, 28},
      {150, 100, 0, 360, 29},  {150, 100, 0, 360, -7}, {150, 100, 0, 360, 300}, {299, 0, 0, 360, 5},
      {100, 60, 30, 200, 90},  {100, 60, 200, 30, 9},  {50, 50, 7, 7, 10},      {50, 50, 0, 7, 10},
      {60, 150, 350, 725, 20}, {-20, 100, 0, 360, 25}, {150, -5, 10, 170, 6},   {32760, 100, 0, 360, 40},
  };
  uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int i = 0; i < 400; ++i) {
    const int16_t a1 = static_cast<int16_t>(next(720));
    const int16_t a2 = next(4) == 0 ? 360 : static_cast<int16_t>(a1 + next(400));
    figs.push_back({static_cast<int16_t>(next(380) - 40), static_cast<int16_t>(next(280) - 40),
                    static_cast<int16_t>(a2 == 360 ? 0 : a1), a2, static_cast<int16_t>(next(40))});
  }
  size_t from = 0, to = figs.size();  // the figures drawn
  auto as_figures = [&] {
    for (size_t i = from; i < to; ++i) {
      const Fig& f = figs[i];
      if (f.a1 == 0 && f.a2 == 360) dev_circle(f.x, f.y, f.r);
      else dev_arc(f.x, f.y, f.a1, f.a2, f.r);
    }
  };
  auto as_lines = [&] {
    for (size_t i = from; i < to; ++i) {
      const Fig& f = figs[i];
      std::vector<Pt> pts = arc_points(f.x, f.y, f.a1, f.a2, f.r);
      for (size_t k = 1; k < pts.size(); ++k)
        dev_line(static_cast<int16_t>(pts[k - 1].x), static_cast<int16_t>(pts[k - 1].y), static_cast<int16_t>(pts[k].x),
                 static_cast<int16_t>(pts[k].y));
    }
  };
  auto compare = [&](uint32_t band_lines) {
    auto want = run_raster(300, 200, band_lines * 38, as_lines);
    auto got = run_raster(300, 200, band_lines * 38, as_figures);
    ASSERT_EQ(got.lines.size(), want.lines.size()) << band_lines << " figures " << from << " to " << to;
    for (size_t i = 0; i < want.lines.size(); ++i) {
      EXPECT_EQ(got.lines[i].dx, want.lines[i].dx) << band_lines << " line " << i;
      EXPECT_EQ(got.lines[i].line, want.lines[i].line) << band_lines << " line " << i;
    }
  };
  for (uint32_t band_lines : {0u, 37u, 150u}) compare(band_lines);
  // Alone in bands of one line, each figure's lowest line shows.
  for (from = 0; from < 60; ++from) {
    to = from + 1;
    compare(1);
  }
}

// Lines in raster mode, of every slope and direction, short and long,
// inside the page, across its edges and across bands, set exactly the
// pixels of the integer walk from their left end, a few lines at a time so
// that a wrong pixel shows.
TEST(Kernel, RasterLinesSetThePixelsOfTheIntegerWalk) {
  constexpr int kW = 300, kH = 200;
  struct Line {
    int16_t x1, y1, x2, y2;
  };
  uint32_t seed = 11;
  auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  auto walk = [](const Line& l, std::vector<uint8_t>& page) {
    int x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
    const int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    int x = x1 < x2 ? x1 : x2, y = x1 < x2 ? y1 : y2;
    const int ey = x1 < x2 ? y2 : y1, ystep = y > ey ? -1 : 1;
    const int n = std::max(dx, dy);
    int e = n / 2;
    auto plot = [&] {
      if (x >= 0 && x < kW && y >= 0 && y < kH) page[y * (kW / 8 + 1) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    plot();
    for (int i = 0; i < n; ++i) {
      if (e < dx) {
        e += dy;
        ++x;
      }
      if (e >= dx) {
        e -= dx;
        y += ystep;
      }
      plot();
    }
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<Line> lines;
    for (int k = 0; k < 3; ++k) {
      const int16_t x = static_cast<int16_t>(next(340) - 20), y = static_cast<int16_t>(next(240) - 20);
      const int len = next(4) == 0 ? 400 : next(5) == 0 ? 3 : 60;
      lines.push_back({x, y, static_cast<int16_t>(x + next(2 * len + 1) - len),
                       static_cast<int16_t>(y + (next(8) == 0 ? 0 : next(2 * len + 1) - len))});
    }
    std::vector<uint8_t> want(kH * (kW / 8 + 1), 0);
    for (const Line& l : lines) walk(l, want);
    for (uint32_t band_lines : {0u, 37u}) {
      auto r = run_raster(kW, kH, band_lines * (kW / 8 + 1), [&] {
        for (const Line& l : lines) dev_line(l.x1, l.y1, l.x2, l.y2);
      });
      std::vector<uint8_t> got(want.size(), 0);
      for (const auto& c : r.lines) {
        for (int b = 0; b < c.ax; ++b) got[(c.dx - 1) * (kW / 8 + 1) + b] = c.line[b];
      }
      ASSERT_EQ(got, want) << "round " << round << " bands of " << band_lines;
    }
  }
}

// In vector mode a figure whose points leave 16 bits gets them saturated.
TEST(Kernel, VectorArcPointsSaturate) {
  open_vector(32767, 32767);
  dev_arc(32000, 300, 0, 190, 2000);
  Path p = vector_path(32767);
  std::vector<Pt> want = arc_points(32000, 300, 0, 190, 2000);
  ASSERT_EQ(p.pt.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // The call module sends y clamped to the page: 0 at the top.
    EXPECT_EQ(p.pt[i], (Pt{want[i].x, std::max(want[i].y, 0)})) << i;
  }
  EXPECT_EQ(p.pt.front().x, 32767);
}

TEST(Kernel, RasterLineStartsAtItsLeftEnd) {
  // A line from (10, 5) to (10, 1) starts at (10, 1) and plots 5 pixels; the
  // line (0, 0)-(4, 2) steps as the integer walk gives.
  auto r = run_raster(16, 8, 0, [] { dev_line(4, 2, 0, 0); });
  ASSERT_EQ(r.lines.size(), 8u);
  EXPECT_EQ(r.lines[0].line[0], 0x80);  // (0,0)
  EXPECT_EQ(r.lines[1].line[0], 0x60);  // (1,1) (2,1)
  EXPECT_EQ(r.lines[2].line[0], 0x18);  // (3,2) (4,2)
  EXPECT_EQ(r.lines[3].ax, 0);
}

TEST(Kernel, PutPixelAndLineStyles) {
  // Raster: a pixel; a dotted line in style 1 (AAh); the solid style again.
  auto r = run_raster(16, 4, 0, [] {
    dev_put_pixel(15, 0, 1);
    dev_set_line_style(1, 0, 1);
    dev_line(0, 1, 15, 1);
    dev_set_line_style(0, 0, 1);
    dev_line(0, 2, 3, 2);
  });
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0].line, (std::vector<uint8_t>{0x00, 0x01}));
  EXPECT_EQ(r.lines[1].line, (std::vector<uint8_t>{0xAA, 0xAA}));
  EXPECT_EQ(r.lines[2].line, (std::vector<uint8_t>{0xF0, 0x00}));

  // Vector: a pixel is pen, move, draw one unit to the right.
  open_vector(100, 100);
  dev_put_pixel(5, 6, 3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].ax, adi::kVPen);
  EXPECT_EQ(calls[0].bx, 3);
  EXPECT_EQ(vector_path(100).pt, (std::vector<Pt>{{5, 6}, {6, 6}}));
}

TEST(Kernel, RotatedPageTurnsPoints) {
  stub::setup();
  dev_open(kVector, 400, 1000, 1);
  ASSERT_EQ(dev_result(), 0);
  calls.clear();
  dev_line(10, 20, 30, 40);
  // (x, y) -> (width - y - 1, x), flipped with the page width.
  EXPECT_EQ(vector_path(400).pt, (std::vector<Pt>{{379, 10}, {359, 30}}));
}

}  // namespace

// Pages of their own, each on its own page memory and call module with
// drivers bound directly: every bound driver gets the same calls, one that
// refuses its start is left out, and the program's page is not touched.
namespace bound {

struct Recorder {
  uint16_t start_answer;
  std::vector<stub::Call> calls;
};

void entry(void* self, dos::Regs& r) {
  auto& rec = *static_cast<Recorder*>(self);
  stub::Call c{r.ax, r.bx, r.cx, r.dx, {}};
  if ((r.ax >> 8) != 0x80 && r.ax != adi::kRStart && rec.start_answer == 1) {
    const uint8_t* p = dos::far_resolve(r.cx, r.bx);
    for (int i = 0; p && i < r.ax; ++i) c.line.push_back(p[i]);
  }
  rec.calls.push_back(c);
  if (r.ax == adi::kRStart || (r.ax & 0xFF) == adi::kVStart) {
    r.ax = rec.start_answer;
    r.bx = 0;
  }
}

}  // namespace bound

TEST(Kernel, PagesOfTheirOwnWithBoundDrivers) {
  stub::setup();
  dev_open(kVector, 1000, 1000, 0);  // the program's page, on the stub
  ASSERT_EQ(dev_result(), 0);
  calls.clear();

  struct Own {
    pagemem::PageMemory mem;
    adi::CallModule call;
    Device dev;
  };
  bound::Recorder a{0, {}}, b{0, {}}, refusing{2, {}};
  Own vec;
  adi::adi_bind(vec.call, bound::entry, &a);
  adi::adi_bind(vec.call, bound::entry, &refusing);
  adi::adi_bind(vec.call, bound::entry, &b);
  dev_init(vec.dev, &vec.mem, &vec.call);
  dev_open(vec.dev, kVector, 4000, 1000, 0);
  EXPECT_EQ(dev_result(vec.dev), 0);
  EXPECT_TRUE(adi::adi_refused(vec.call, 1));
  dev_circle(vec.dev, 500, 500, 100);
  dev_close(vec.dev);
  ASSERT_EQ(a.calls.size(), 3u + 62 + 1);  // start, notice, pen; the circle; end
  EXPECT_EQ(a.calls.size(), b.calls.size());
  for (size_t i = 0; i < a.calls.size(); ++i) {
    EXPECT_EQ(a.calls[i].ax, b.calls[i].ax) << i;
    EXPECT_EQ(a.calls[i].bx, b.calls[i].bx) << i;
    EXPECT_EQ(a.calls[i].cx, b.calls[i].cx) << i;
  }
  EXPECT_EQ(refusing.calls.size(), 1u) << "only the refused start";

  // A raster page in bands of 3 lines on its own memory: both drivers get
  // every line, with the same bytes.
  bound::Recorder t{1, {}}, p{1, {}};
  Own ras;
  adi::adi_bind(ras.call, bound::entry, &t);
  adi::adi_bind(ras.call, bound::entry, &p);
  dev_init(ras.dev, &ras.mem, &ras.call);
  pagemem::mem_set_capacity(3 * 2);
  dev_open(ras.dev, kRaster, 16, 7, 0);
  ASSERT_EQ(dev_result(ras.dev), 0);
  EXPECT_EQ(dev_band_info(ras.dev).band_count, 3);
  while (!dev_done(ras.dev)) {
    dev_line(ras.dev, 0, 0, 15, 6);
    dev_end_page(ras.dev);
  }
  dev_close(ras.dev);
  pagemem::mem_set_capacity(0);
  ASSERT_EQ(t.calls.size(), 1u + 7 + 1);
  for (size_t i = 1; i <= 7; ++i) {
    EXPECT_EQ(t.calls[i].dx, i);
    EXPECT_FALSE(t.calls[i].line.empty()) << "line " << i << " has ink";
    EXPECT_EQ(t.calls[i].line, p.calls[i].line) << i;
  }
  EXPECT_TRUE(calls.empty()) << "the program's page got no call";
  EXPECT_EQ(pagemem::mem_stage(), 0);
}
