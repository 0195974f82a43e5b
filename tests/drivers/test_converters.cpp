// The four converters as programs: real runs in a temporary program
// directory, their work files compared byte for byte with the files the
// drawing must give. The expected files are built here from the drawing by
// the kernel's geometry (arc points from exactly rounded sines and cosines,
// integer raster lines), independently of the programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "support/progtest.h"

namespace {

using zevtest::TempDir;

// A mouse table: 240 x 160 mm, a vector page of 9600 x 6400 units and a
// raster page of 300 x 200 pixels.
const std::string kTable = "640\r\n448\r\n240\r\n160\r\n1\r\n";
constexpr double kW = 240, kH = 160;
constexpr int kVecW = 9600, kVecH = 6400, kRasW = 300, kRasH = 200, kBpl = 38;

struct Drawing {
  const char* name;
  std::vector<std::vector<double>> records;  // letter code as first value
};
enum { L = 'L', R = 'R', K = 'K', B = 'B' };

const Drawing kDrawings[] = {
    {"empty drawing", {}},
    {"chain of lines and a rectangle", {{L, 0, 0, 8, 0}, {L, 8, 0, 8, 8}, {L, 8, 8, 100, 50}, {R, 40, 40, 80, 60}}},
    {"circle of 61 segments", {{K, 120, 80, 40, 0, 0}}},
    {"arc of -90 degrees", {{B, 120, 80, 90, 0, 40, 120, 40, 0, 0}}},
};

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

std::string zev_tmp(const Drawing& d) {
  std::string s;
  for (const auto& r : d.records) {
    s += std::string(1, static_cast<char>(r[0])) + "\r\n";
    for (size_t i = 1; i < r.size(); ++i) s += num(r[i]) + "\r\n";
  }
  return s;
}

// The kernel's calls in device coordinates (y downwards): moves and draws.
struct Step {
  bool draw;
  int x, y;
};

int round_half_away(double v) { return static_cast<int>(std::round(v)); }

std::vector<Step> steps(const Drawing& d, int pw, int ph) {
  auto X = [&](double v) { return round_half_away(v / kW * pw); };
  auto Y = [&](double v) { return round_half_away(v / kH * ph); };
  std::vector<Step> s;
  auto arc = [&](int cx, int cy, int a1, int a2, int r) {
    if (a1 > a2) std::swap(a1, a2);
    auto P = [&](int a) {
      long double rad = static_cast<long double>(a % 360) * 3.14159265358979323846264338327950288L / 180;
      double c = static_cast<double>(std::cos(rad)), sn = static_cast<double>(std::sin(rad));
      if (a % 90 == 0) {  // the quadrant values are exact
        c = std::round(c);
        sn = std::round(sn);
      }
      return Step{true, cx + static_cast<int>(std::trunc(r * c)), cy - static_cast<int>(std::trunc(r * sn))};
    };
    Step p0 = P(a1);
    p0.draw = false;
    s.push_back(p0);
    for (int a = a1 + 1; a <= a2; a += 6) {
      s.push_back(P(a));
      if (a + 6 > a2) {
        s.push_back(P(a2));
        break;
      }
    }
  };
  for (const auto& r : d.records) {
    switch (static_cast<int>(r[0])) {
      case L:
        s.push_back({false, X(r[1]), Y(r[2])});
        s.push_back({true, X(r[3]), Y(r[4])});
        break;
      case R:
        s.push_back({false, X(r[1]), Y(r[2])});
        s.push_back({true, X(r[3]), Y(r[2])});
        s.push_back({true, X(r[3]), Y(r[4])});
        s.push_back({true, X(r[1]), Y(r[4])});
        s.push_back({true, X(r[1]), Y(r[2])});
        break;
      case K:
        arc(X(r[1]), Y(r[2]), 0, 360, X(r[3]));
        break;
      case B:
        arc(X(r[1]), Y(r[2]), round_half_away(r[3]), round_half_away(r[4]), X(r[5]));
        break;
    }
  }
  return s;
}

std::string fixture(const std::string& name) {
  return zevtest::read_file(zevtest::source_dir() + "/tests/drivers/fixtures/" + name);
}

std::string expected_dxf(const Drawing& d) {
  const std::string empty = fixture("empty.dxf");
  const std::string tail = " 0\r\nENDSEC\r\n 0\r\nEOF\r\n";
  std::string out = empty.substr(0, empty.size() - tail.size());
  int cx = 0, cy = 0;
  char b[4][16];
  for (const Step& st : steps(d, kVecW, kVecH)) {
    int x = st.x, y = kVecH - st.y;
    if (st.draw) {
      std::snprintf(b[0], 16, "%10.2f", cx / 2.0);
      std::snprintf(b[1], 16, "%10.2f", cy / 2.0);
      std::snprintf(b[2], 16, "%10.2f", x / 2.0);
      std::snprintf(b[3], 16, "%10.2f", y / 2.0);
      out += std::string("  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n") + b[0] + "\r\n 20\r\n" + b[1] + "\r\n 11\r\n" + b[2] +
             "\r\n 21\r\n" + b[3] + "\r\n";
    }
    cx = x;
    cy = y;
  }
  return out + tail;
}

std::string expected_ps(const Drawing& d) {
  const std::string empty = fixture("empty.ps");
  const std::string tail = "stroke\n\rshowpage\n\r";
  std::string out = empty.substr(0, empty.size() - tail.size());
  bool have = false;
  int cx = 0, cy = 0;
  for (const Step& st : steps(d, kVecW, kVecH)) {
    int x = st.x, y = kVecH - st.y;
    if (have && x == cx && y == cy) continue;
    std::string pt = std::to_string(x + 200) + " " + std::to_string(y + 200);
    out += pt + (st.draw ? " lineto" : " moveto") + "\n\rstroke\n\r" + pt + " moveto\n\r";
    have = true;
    cx = x;
    cy = y;
  }
  return out + tail;
}

// The page bitmap: each draw a raster line from the last point, stepped as
// the kernel steps it, from its left end.
std::vector<uint8_t> expected_bitmap(const Drawing& d) {
  std::vector<uint8_t> bm(kBpl * kRasH, 0);
  auto plot = [&](int x, int y) {
    if (x >= 0 && x < kRasW && y >= 0 && y < kRasH) bm[y * kBpl + x / 8] |= 0x80 >> (x % 8);
  };
  int px = 0, py = 0;
  for (const Step& st : steps(d, kRasW, kRasH)) {
    if (st.draw) {
      int x1 = px, y1 = py, x2 = st.x, y2 = st.y;
      int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
      int x = x1 < x2 ? x1 : x2, y = x1 < x2 ? y1 : y2;
      int oy = x1 < x2 ? y2 : y1;
      int ystep = y > oy ? -1 : 1;
      int n = std::max(dx, dy), e = n / 2;
      plot(x, y);
      for (int i = 0; i < n; ++i) {
        if (e < dx) {
          e += dy;
          ++x;
        }
        if (e >= dx) {
          e -= dx;
          y += ystep;
        }
        plot(x, y);
      }
    }
    px = st.x;
    py = st.y;
  }
  return bm;
}

// The TIFF header of a 300 x 200 page.
std::string tiff_header() {
  std::string h = fixture("tiff300x200.hdr");
  EXPECT_EQ(h.size(), 186u);
  return h;
}

// Decodes a PCX file of 1-bit lines; every run must end inside its line.
bool decode_pcx(const std::string& f, int bpl, int lines, std::vector<uint8_t>* out, std::string* why) {
  size_t i = 128;
  out->clear();
  for (int l = 0; l < lines; ++l) {
    int got = 0;
    while (got < bpl) {
      if (i >= f.size()) return *why = "data ends in line " + std::to_string(l), false;
      uint8_t b = static_cast<uint8_t>(f[i++]), k = 1;
      if ((b & 0xC0) == 0xC0) {
        k = b & 0x3F;
        if (k == 0 || i >= f.size()) return *why = "bad count", false;
        b = static_cast<uint8_t>(f[i++]);
      }
      if (got + k > bpl) return *why = "run crosses line " + std::to_string(l), false;
      out->insert(out->end(), k, static_cast<uint8_t>(~b));
      got += k;
    }
  }
  if (i != f.size()) return *why = "bytes after the last line", false;
  return true;
}

struct Program {
  const char* name;
  const char* output;
};

bool built(const char* name) { return zevtest::file_exists(zevtest::progdir() + "/" + name); }

zevtest::RunResult run_program(const TempDir& dir, const char* name, const std::string& drawing,
                               const std::map<std::string, std::string>& env = {}) {
  dir.write("start.inf", "1\r\n");
  dir.write("table.inf", kTable);
  dir.write("zev.tmp", drawing);
  dir.copy_from_progdir(name);
  return zevtest::run({dir.file(name)}, dir.path(), "", env);
}

TEST(ConverterFiles, VectorFilesByteForByte) {
  for (const char* prog : {"tamor", "kelin"}) {
    ASSERT_TRUE(built(prog)) << prog << " is missing from the build";
    const bool dxf = std::string(prog) == "tamor";
    for (const auto& d : kDrawings) {
      SCOPED_TRACE(std::string(prog) + ": " + d.name);
      TempDir dir;
      auto r = run_program(dir, prog, zev_tmp(d));
      ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_EQ(r.out, "");
      std::string got = dir.read(dxf ? "DXF.TMP" : "PS1.TMP");
      EXPECT_EQ(got, dxf ? expected_dxf(d) : expected_ps(d));
    }
  }
}

TEST(ConverterFiles, CircleGives61Entities) {
  ASSERT_TRUE(built("tamor")) << "tamor is missing from the build";
  TempDir dir;
  ASSERT_EQ(run_program(dir, "tamor", zev_tmp(kDrawings[2])).exit_code, 0);
  auto ls = zevtest::crlf_lines(dir.read("DXF.TMP"));
  ASSERT_EQ(ls.size(), 80u + 61 * 12);
  // The last segment ends where the first began.
  EXPECT_EQ(ls[76 + 60 * 12 + 9], ls[76 + 5]);
  EXPECT_EQ(ls[76 + 60 * 12 + 11], ls[76 + 7]);
}

// sordan and pivel, with the page in one band and in several; in bands of 7
// lines the bands below the drawing are skipped and the file still holds
// all 200 lines.
TEST(ConverterFiles, RasterFilesByteForByte) {
  for (const char* prog : {"sordan", "pivel"}) {
    ASSERT_TRUE(built(prog)) << prog << " is missing from the build";
    const bool tiff = std::string(prog) == "sordan";
    for (const auto& d : kDrawings) {
      std::vector<uint8_t> bm = expected_bitmap(d);
      for (const char* memory : {"", "266", "3838"}) {  // one band, 7 lines, 101 lines
        SCOPED_TRACE(std::string(prog) + ": " + d.name + ", page memory " + memory);
        TempDir dir;
        std::map<std::string, std::string> env;
        if (*memory) env["ZEVANORT_PAGE_MEMORY"] = memory;
        auto r = run_program(dir, prog, zev_tmp(d), env);
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        if (tiff) {
          EXPECT_EQ(dir.read("TIFF.TMP"), tiff_header() + std::string(bm.begin(), bm.end()));
        } else {
          std::string f = dir.read("pcx.tmp");
          ASSERT_GE(f.size(), 128u);
          EXPECT_EQ(f.substr(0, 128), fixture("pcx300x200.hdr"));
          std::vector<uint8_t> got;
          std::string why;
          ASSERT_TRUE(decode_pcx(f, kBpl, kRasH, &got, &why)) << why;
          EXPECT_EQ(got, bm);
        }
      }
    }
  }
}

// No room on the current drive for the TIFF page: the driver refuses its
// start, the converter stops with exit code 2 and leaves no file.
TEST(ConverterFiles, SordanRefusesWithoutFreeSpace) {
  ASSERT_TRUE(built("sordan")) << "sordan is missing from the build";
  TempDir dir;
  auto r = run_program(dir, "sordan", "", {{"ZEVANORT_DRIVES", "C=/;D=" + dir.path() + ":1457664:1000"}});
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "Fehler : -3 aufgetreten!\nADI Driver error\nADI-Treiber meldet einen Fehler\n");
  EXPECT_FALSE(dir.exists("TIFF.TMP"));
}

// A converter that stops with a non-zero exit code leaves no work file, so
// that the save program finds no half file to copy: after a device error
// (the page is never closed) and after a write that fails in the middle (a
// file size limit, as a full disk; the run time's report 101). The drawing
// is long enough for whole blocks to have reached the file.
TEST(ConverterFiles, FailuresLeaveNoWorkFile) {
  std::string figures;
  for (int i = 0; i < 40; ++i) figures += zev_tmp(kDrawings[2]);
  for (int i = 0; i < 1500; ++i) figures += "L\r\n" + num(i % 240) + "\r\n" + num(i % 160) + "\r\n0\r\n0\r\n";
  const std::string bad_arc = "B\r\n120\r\n80\r\n-10\r\n90\r\n40\r\n0\r\n0\r\n0\r\n0\r\n";
  const Program programs[] = {
      {"brelvo", "HPGL.TMP"}, {"tamor", "DXF.TMP"}, {"kelin", "PS1.TMP"}, {"sordan", "TIFF.TMP"}, {"pivel", "pcx.tmp"}};
  constexpr size_t kLimit = 2000;
  for (const auto& p : programs) {
    ASSERT_TRUE(built(p.name)) << p.name << " is missing from the build";
    SCOPED_TRACE(p.name);
    TempDir whole;
    ASSERT_EQ(run_program(whole, p.name, figures).exit_code, 0);
    ASSERT_GT(whole.read(p.output).size(), kLimit);
    if (std::string(p.name) != "brelvo") {  // brelvo draws arcs of any angle
      TempDir dir;
      auto r = run_program(dir, p.name, figures + bad_arc);
      EXPECT_EQ(r.exit_code, 3) << r.out;
      EXPECT_FALSE(dir.exists(p.output)) << "after a device error";
    }
    TempDir dir;
    dir.write("start.inf", "1\r\n");
    dir.write("table.inf", kTable);
    dir.write("zev.tmp", figures);
    dir.copy_from_progdir(p.name);
    auto r = zevtest::run(
        {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(kLimit) + " ./" + p.name}, dir.path());
    EXPECT_EQ(r.exit_code, 101) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("Runtime error 101 at ", 0), 0u) << r.out;
    EXPECT_FALSE(dir.exists(p.output)) << "after a failed write";
  }
}

}  // namespace
