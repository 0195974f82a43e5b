// The five converters on one mixed drawing, each output opened by the real
// reader of its format: hp2xx, ezdxf, Ghostscript, libtiff and netpbm.
// A converter missing from the build fails its test.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/progtest.h"

namespace {

using zevtest::TempDir;

// A tablet: table.inf, the tracing area in mm, and the environment the
// converters run with.
struct Tablet {
  const char* name;
  const char* table_inf;
  double w, h;
  std::map<std::string, std::string> env;
};

// The mouse default and an A4 tablet in portrait; the second runs the raster
// converters with a small page memory so their pages are painted in bands.
const Tablet kTablets[] = {
    {"mouse 240 x 160", "640\r\n448\r\n240\r\n160\r\n1\r\n", 240, 160, {}},
    {"tablet 210 x 297, banded", "21000\r\n29700\r\n210\r\n297\r\n0\r\n", 210, 297, {{"ZEVANORT_PAGE_MEMORY", "4000"}}},
};

long round_half_away(double v) { return std::lround(v); }

struct Record {
  char letter;
  std::vector<double> v;  // values in file order
};

// The mixed drawing, in mm on a W x H tablet.
std::vector<Record> mixed_drawing(double W, double H) {
  return {
      // First figure starts at driver point (200, 200): the PostScript
      // driver's start point; its move must still be written.
      {'L', {5, H - 5, 50, H - 5}},
      // A chain of three lines that meet exactly.
      {'L', {20, 20, 60, 20}},
      {'L', {60, 20, 60, 60}},
      {'L', {60, 60, 20, 60}},
      // Page edges: a frame round the page and both diagonals.
      {'R', {0, 0, W, H}},
      {'L', {0, 0, W, H}},
      {'L', {W, 0, 0, H}},
      {'R', {0.5 * W, 0.1 * H, 0.7 * W, 0.3 * H}},
      {'K', {0.5 * W, 0.5 * H, 20, 0, 0}},
      {'K', {0, 0, 10, 0, 0}},  // runs off the page at the top left corner
      // Arcs: a quarter, one with a2 < a1, and one of no sweep.
      {'B', {0.25 * W, 0.7 * H, 0, 90, 15, 0.25 * W + 15, 0.7 * H, 0, 0}},
      {'B', {0.75 * W, 0.7 * H, 270, 45, 12, 0, 0, 0, 0}},
      {'B', {0.5 * W, 0.8 * H, 30, 30, 5, 0, 0, 0, 0}},
      {'L', {W, H, W, H}},  // a point at the bottom right corner
  };
}

std::string drawing_text(const std::vector<Record>& recs) {
  std::string s;
  char buf[64];
  for (const auto& r : recs) {
    s += std::string(1, r.letter) + "\r\n";
    for (double v : r.v) {
      std::snprintf(buf, sizeof buf, "%.4f\r\n", v);
      s += buf;
    }
  }
  return s;
}

// Draw calls a vector device makes for the drawing: one per line, four per
// rectangle, 61 per circle; an arc of sweep s > 0 steps to a1 + 1, then every
// 6 degrees, and ends with its end point.
int expected_segments(const std::vector<Record>& recs) {
  int n = 0;
  for (const auto& r : recs) {
    switch (r.letter) {
      case 'L':
        n += 1;
        break;
      case 'R':
        n += 4;
        break;
      case 'K':
        n += 61;
        break;
      case 'B': {
        long a1 = round_half_away(r.v[2]), a2 = round_half_away(r.v[3]);
        long s = std::labs(a2 - a1);
        if (s > 0) n += static_cast<int>((s - 1) / 6 + 2);
        break;
      }
    }
  }
  return n;
}

bool built(const std::string& program) { return zevtest::file_exists(zevtest::progdir() + "/" + program); }

// A folder as the launcher leaves it for the converters, with the program.
void prepare(const TempDir& dir, const Tablet& t, const std::string& program) {
  dir.write("table.inf", t.table_inf);
  dir.write("start.inf", "1\r\n");
  dir.write("zev.tmp", drawing_text(mixed_drawing(t.w, t.h)));
  dir.copy_from_progdir(program);
}

zevtest::RunResult convert(const TempDir& dir, const Tablet& t, const std::string& program) {
  prepare(dir, t, program);
  return zevtest::run({dir.file(program)}, dir.path(), "", t.env);
}

// A netpbm image (P4 bitmap or P6 pixmap), reduced to ink (black) or not.
struct Bitmap {
  int w = 0, h = 0;
  std::vector<bool> ink;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[y * w + x]; }
  bool ink_near(int x, int y, int radius) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (at(x + dx, y + dy)) return true;
    return false;
  }
};

bool read_netpbm(const std::string& bytes, Bitmap* bm) {
  size_t pos = 0;
  auto token = [&]() {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    size_t start = pos;
    while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  std::string magic = token();
  if (magic != "P4" && magic != "P6") return false;
  bm->w = std::stoi(token());
  bm->h = std::stoi(token());
  if (magic == "P6" && token() != "255") return false;
  ++pos;  // the single blank before the raster
  bm->ink.assign(static_cast<size_t>(bm->w) * bm->h, false);
  if (magic == "P4") {
    size_t row = (bm->w + 7) / 8;
    if (bytes.size() < pos + row * bm->h) return false;
    for (int y = 0; y < bm->h; ++y)
      for (int x = 0; x < bm->w; ++x)
        bm->ink[y * bm->w + x] = (static_cast<unsigned char>(bytes[pos + y * row + x / 8]) >> (7 - x % 8)) & 1;
  } else {
    if (bytes.size() < pos + 3 * static_cast<size_t>(bm->w) * bm->h) return false;
    for (size_t i = 0; i < bm->ink.size(); ++i)
      bm->ink[i] = bytes[pos + 3 * i] == 0 && bytes[pos + 3 * i + 1] == 0 && bytes[pos + 3 * i + 2] == 0;
  }
  return true;
}

// Two points of the drawing in mm: one on the first line, one inside the
// small rectangle where nothing is drawn.
struct Probe {
  double x, y;
  bool ink;
};
std::vector<Probe> probes(const Tablet& t) { return {{27.5, t.h - 5, true}, {0.6 * t.w, 0.2 * t.h, false}}; }

// Checks a rendered raster page of 300 pixels across the tablet.
void expect_raster_page(const Bitmap& bm, const Tablet& t, int radius) {
  int page_h = static_cast<int>(round_half_away(t.h / t.w * 300));
  ASSERT_EQ(bm.w, 300) << t.name;
  ASSERT_EQ(bm.h, page_h) << t.name;
  for (const auto& p : probes(t)) {
    int x = static_cast<int>(round_half_away(p.x / t.w * 300));
    int y = static_cast<int>(round_half_away(p.y / t.h * page_h));
    EXPECT_EQ(bm.ink_near(x, y, radius), p.ink) << t.name << " at pixel " << x << "," << y;
  }
}

TEST(Interop, HpglConvertsInHp2xx) {
  ASSERT_TRUE(built("brelvo")) << "brelvo is missing from the build";
  for (const auto& t : kTablets) {
    TempDir dir;
    auto r = convert(dir, t, "brelvo");
    ASSERT_EQ(r.exit_code, 0) << t.name << r.out;
    auto h = zevtest::run({"/usr/bin/hp2xx", "-m", "pbm", "-f", "out.pbm", "HPGL.TMP"}, dir.path());
    EXPECT_EQ(h.exit_code, 0) << t.name << h.err;
    EXPECT_TRUE(std::regex_search(h.err, std::regex("HPGL command\\(s\\) ignored: 0\\b"))) << t.name << h.err;
    EXPECT_TRUE(std::regex_search(h.err, std::regex("Unexpected event\\(s\\): +0\\b"))) << t.name << h.err;
    Bitmap bm;
    EXPECT_TRUE(read_netpbm(dir.read("out.pbm"), &bm)) << t.name;
    EXPECT_GT(bm.w * bm.h, 0) << t.name;
  }
}

TEST(Interop, DxfReadsStrictlyInEzdxf) {
  ASSERT_TRUE(built("tamor")) << "tamor is missing from the build";
  // Strict read, then an audit; prints the LINE count, the first line's
  // start and the extent of all coordinates.
  const char* script =
      "import ezdxf\n"
      "doc = ezdxf.readfile('DXF.TMP')\n"
      "a = doc.audit()\n"
      "assert not a.has_errors, [e.message for e in a.errors]\n"
      "ls = list(doc.modelspace().query('LINE'))\n"
      "pts = [p for l in ls for p in (l.dxf.start, l.dxf.end)]\n"
      "print(len(ls))\n"
      "print('%.2f %.2f' % (ls[0].dxf.start.x, ls[0].dxf.start.y))\n"
      "print('%.2f %.2f %.2f %.2f' % (min(p.x for p in pts), min(p.y for p in pts),"
      " max(p.x for p in pts), max(p.y for p in pts)))\n"
      "print(set(l.dxf.layer for l in ls))\n";
  for (const auto& t : kTablets) {
    TempDir dir;
    auto r = convert(dir, t, "tamor");
    ASSERT_EQ(r.exit_code, 0) << t.name << r.out;
    auto py = zevtest::run({"/usr/bin/python3", "-c", script}, dir.path());
    ASSERT_EQ(py.exit_code, 0) << t.name << py.err;
    // DXF units are half a device unit: 20 per mm, y upwards from the bottom.
    char want[256];
    std::snprintf(want, sizeof want, "%d\n100.00 100.00\n0.00 0.00 %.2f %.2f\n{'0'}\n",
                  expected_segments(mixed_drawing(t.w, t.h)), t.w * 20, t.h * 20);
    EXPECT_EQ(py.out, want) << t.name;
  }
}

TEST(Interop, PostScriptRendersInGhostscript) {
  ASSERT_TRUE(built("kelin")) << "kelin is missing from the build";
  for (const auto& t : kTablets) {
    TempDir dir;
    auto r = convert(dir, t, "kelin");
    ASSERT_EQ(r.exit_code, 0) << t.name << r.out;
    auto gs = zevtest::run({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "PS1.TMP"},
                           dir.path());
    EXPECT_EQ(gs.exit_code, 0) << t.name << gs.out << gs.err;
    EXPECT_EQ(gs.out + gs.err, "") << t.name;
    // Rendered at one pixel per point: a device unit is 0.1 pt, 200 units in
    // from the lower left corner, y upwards.
    const int gw = 1000, gh = 1300;
    auto png = zevtest::run({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbmraw", "-r72",
                             "-g" + std::to_string(gw) + "x" + std::to_string(gh), "-sOutputFile=page.pbm", "PS1.TMP"},
                            dir.path());
    ASSERT_EQ(png.exit_code, 0) << t.name << png.err;
    Bitmap bm;
    ASSERT_TRUE(read_netpbm(dir.read("page.pbm"), &bm)) << t.name;
    for (const auto& p : probes(t)) {
      double x_pt = (p.x * 40 + 200) / 10, y_pt = ((t.h - p.y) * 40 + 200) / 10;
      int x = static_cast<int>(x_pt), y = gh - 1 - static_cast<int>(y_pt);
      EXPECT_EQ(bm.ink_near(x, y, 1), p.ink) << t.name << " at " << x << "," << y;
    }
  }
}

TEST(Interop, TiffOpensInLibtiff) {
  ASSERT_TRUE(built("sordan")) << "sordan is missing from the build";
  for (const auto& t : kTablets) {
    TempDir dir;
    auto r = convert(dir, t, "sordan");
    ASSERT_EQ(r.exit_code, 0) << t.name << r.out;
    auto info = zevtest::run({"/usr/bin/tiffinfo", "TIFF.TMP"}, dir.path());
    ASSERT_EQ(info.exit_code, 0) << t.name << info.err;
    long page_h = round_half_away(t.h / t.w * 300);
    EXPECT_NE(info.out.find("Image Width: 300 Image Length: " + std::to_string(page_h)), std::string::npos)
        << t.name << info.out;
    EXPECT_NE(info.out.find("Bits/Sample: 1"), std::string::npos) << t.name << info.out;
    EXPECT_EQ(dir.read("TIFF.TMP").size(), static_cast<size_t>(186 + 38 * page_h)) << t.name;
    auto pnm = zevtest::run({"/bin/sh", "-c", "tifftopnm TIFF.TMP > page.pbm"}, dir.path());
    ASSERT_EQ(pnm.exit_code, 0) << t.name << pnm.err;
    Bitmap bm;
    ASSERT_TRUE(read_netpbm(dir.read("page.pbm"), &bm)) << t.name;
    expect_raster_page(bm, t, 0);
  }
}

TEST(Interop, PcxConvertsWithNetpbm) {
  ASSERT_TRUE(built("pivel")) << "pivel is missing from the build";
  for (const auto& t : kTablets) {
    TempDir dir;
    auto r = convert(dir, t, "pivel");
    ASSERT_EQ(r.exit_code, 0) << t.name << r.out;
    auto ppm = zevtest::run({"/bin/sh", "-c", "pcxtoppm pcx.tmp > page.ppm"}, dir.path());
    ASSERT_EQ(ppm.exit_code, 0) << t.name << ppm.err;
    Bitmap bm;
    ASSERT_TRUE(read_netpbm(dir.read("page.ppm"), &bm)) << t.name;
    expect_raster_page(bm, t, 0);
  }
}

}  // namespace
