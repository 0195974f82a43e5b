// zevconv's page formats as programs and readers see them: SVG, PDF, EPS
// and PNG written by real runs, then read by real readers (rsvg-convert,
// pdfinfo, pdftoppm, qpdf, Ghostscript, Pillow) and measured in their
// pixels; and the command line around them: standard input and output,
// drawings that are none, paper sizes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/disk.h"
#include "support/progtest.h"

namespace {

using zevtest::crlf;
using zevtest::TempDir;

const std::string kMouse = "640\r\n448\r\n240\r\n160\r\n1\r\n";   // 240 x 160 mm
const std::string kA3 = "29700\r\n42000\r\n420\r\n297\r\n0\r\n";  // 420 x 297 mm, landscape
const std::string kA4 = "21000\r\n29700\r\n210\r\n297\r\n0\r\n";  // 210 x 297 mm, upright

std::string zevconv() { return zevtest::progdir() + "/zevconv"; }

// Two vertical lines 100 mm apart (x = 20 and 120) and two horizontal ones
// (y = 30 and 130), and a short line in the top left corner.
const std::string kScale = crlf({"L",   "20", "10", "20", "150", "L",   "120", "10", "120", "150", "L",  "5", "30",
                                 "235", "30", "L",  "5",  "130", "235", "130", "L",  "2",   "2",   "10", "2"});

// Lines, a chain of them, rectangles, circles and arcs, some across 0
// degrees, one given with its angles the other way round.
const std::string kFigures = crlf(
    {"L",  "10", "10", "100", "10",  "L",   "100", "10",  "100", "60",  "L",  "100", "60", "70", "90", "R",   "20",
     "20", "60", "50", "R",   "140", "100", "230", "150", "K",   "170", "50", "30",  "0",  "0",  "K",  "40",  "120",
     "15", "0",  "0",  "B",   "110", "120", "330", "390", "25",  "0",   "0",  "0",   "0",  "B",  "70", "120", "300",
     "20", "20", "0",  "0",   "0",   "0",   "B",   "200", "130", "0",   "90", "15",  "0",  "0",  "0",  "0"});

struct Gray {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  unsigned char at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + x]; }
};

// A binary PGM (P5, 8 bits).
Gray read_pgm(const std::string& path) {
  Gray g;
  std::string b = zevtest::read_file(path);
  size_t pos = 0;
  auto token = [&]() {
    while (pos < b.size() && (isspace(static_cast<unsigned char>(b[pos])) || b[pos] == '#')) {
      if (b[pos] == '#')
        while (pos < b.size() && b[pos] != '\n') ++pos;
      else ++pos;
    }
    size_t start = pos;
    while (pos < b.size() && !isspace(static_cast<unsigned char>(b[pos]))) ++pos;
    return b.substr(start, pos - start);
  };
  if (token() != "P5") return g;
  g.w = std::stoi(token());
  g.h = std::stoi(token());
  if (token() != "255") return Gray{};
  ++pos;
  if (b.size() < pos + static_cast<size_t>(g.w) * g.h) return Gray{};
  g.px.assign(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos) + g.w * g.h);
  return g;
}

// Pillow: an image (any kind it reads) as grey on white.
Gray pillow_gray(const TempDir& dir, const std::string& image) {
  auto r =
      zevtest::run({"/usr/bin/python3", "-c",
                    "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                    "if im.mode in ('RGBA', 'LA'):\n"
                    "    bg = Image.new('RGBA', im.size, 'white'); bg.alpha_composite(im.convert('RGBA')); im = bg\n"
                    "im.convert('L').save(sys.argv[2])\n",
                    image, "pillow.pgm"},
                   dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return read_pgm(dir.file("pillow.pgm"));
}

// Renderings by the formats' readers at a resolution in pixels per inch,
// grey on white.
Gray render(const TempDir& dir, const std::string& file, double dpi) {
  const std::string ext = file.substr(file.rfind('.') + 1);
  const std::string d = std::to_string(dpi);
  zevtest::RunResult r;
  if (ext == "svg") {
    r = zevtest::run({"/usr/bin/rsvg-convert", "-d", d, "-p", d, "-b", "white", "-f", "png", "-o", "svg.png", file},
                     dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return pillow_gray(dir, "svg.png");
  }
  if (ext == "pdf") {
    r = zevtest::run({"/usr/bin/pdftoppm", "-gray", "-r", d, "-singlefile", file, "pdf"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_pgm(dir.file("pdf.pgm"));
  }
  if (ext == "eps") {
    r = zevtest::run({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-dGraphicsAlphaBits=4",
                      "-sDEVICE=pgmraw", "-r" + d, "-sOutputFile=eps.pgm", file},
                     dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_pgm(dir.file("eps.pgm"));
  }
  return pillow_gray(dir, file);  // PNG and TIFF as they are
}

// The centres of the lines a row (or a column) of a picture crosses, each
// the ink-weighted middle of its run of dark pixels.
std::vector<double> crossings(const Gray& g, bool row, int index) {
  std::vector<double> out;
  const int n = row ? g.w : g.h;
  double sum = 0, weight = 0;
  for (int i = 0; i <= n; ++i) {
    int v = i < n ? (row ? g.at(i, index) : g.at(index, i)) : 255;
    if (v < 200) {
      sum += i * (255.0 - v);
      weight += 255.0 - v;
    } else if (weight > 0) {
      out.push_back(sum / weight);
      sum = weight = 0;
    }
  }
  return out;
}

struct Run {
  zevtest::RunResult r;
  std::set<std::string> files;
};

class ZevconvPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zevtest::file_exists(zevconv())) << "zevconv is missing from the build";
    dir.write("table.inf", kMouse);
  }
  zevtest::RunResult conv(std::vector<std::string> args, const std::string& in = "",
                          std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), {zevconv(), "-t", "table.inf"});
    if (!env.count("TMPDIR")) env["TMPDIR"] = tmp.path();
    return zevtest::run(args, dir.path(), in, env);
  }
  std::set<std::string> files() const {
    std::set<std::string> s;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) s.insert(e.path().filename().string());
    return s;
  }
  TempDir dir, tmp;
};

// One millimetre of the drawing is one on the page: 100 mm between the
// lines, measured by each format's reader, and the page the tracing area.
TEST_F(ZevconvPages, TrueScaleInEveryReader) {
  dir.write("scale.zev", kScale);
  auto r = conv({"-f", "svg,pdf,eps,png", "scale.zev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");

  // The SVG in millimetres; the PDF and EPS page in points.
  const std::string svg = dir.read("scale.svg");
  EXPECT_NE(svg.find("width=\"240mm\" height=\"160mm\" viewBox=\"0 0 240 160\""), std::string::npos)
      << svg.substr(0, 300);
  auto info = zevtest::run({"/usr/bin/pdfinfo", "scale.pdf"}, dir.path());
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_NE(info.out.find("Page size:       680.315 x 453.543 pts"), std::string::npos) << info.out;
  auto check = zevtest::run({"/usr/bin/qpdf", "--check", "scale.pdf"}, dir.path());
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const std::string eps = dir.read("scale.eps");
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
  EXPECT_NE(eps.find("%%BoundingBox: 0 0 681 454\n"), std::string::npos);
  auto dpi = zevtest::run(
      {"/usr/bin/python3", "-c",
       "from PIL import Image\nim = Image.open('scale.png')\nprint(im.size, im.mode, round(im.info['dpi'][0], 2))"},
      dir.path());
  EXPECT_EQ(dpi.out, "(2835, 1890) L 300.0\n") << dpi.err;

  struct Reading {
    const char* file;
    double dpi;       // rendered at
    double unit;      // pixels per unit of the expected distance
    double expected;  // 100 mm in that unit
    double tolerance;
  } readings[] = {
      {"scale.svg", 254, 10, 100, 0.1},    // millimetres at 10 pixels each
      {"scale.pdf", 360, 5, 283.46, 0.3},  // points at 5 pixels each
      {"scale.eps", 360, 5, 283.46, 0.3},  //
      {"scale.png", 300, 1, 1181.1, 1},    // pixels of the file itself
  };
  for (const auto& g : readings) {
    SCOPED_TRACE(g.file);
    Gray pic = render(dir, g.file, g.dpi);
    ASSERT_GT(pic.w, 0);
    const double px_mm = g.dpi / 25.4;
    // (The EPS's bounding box is in whole points.)
    EXPECT_NEAR(pic.w, 240 * px_mm, g.dpi / 72 + 1);
    EXPECT_NEAR(pic.h, 160 * px_mm, g.dpi / 72 + 1);
    auto across = crossings(pic, true, static_cast<int>(80 * px_mm));
    auto down = crossings(pic, false, static_cast<int>(70 * px_mm));
    ASSERT_EQ(across.size(), 2u);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_NEAR((across[1] - across[0]) / g.unit, g.expected, g.tolerance);
    EXPECT_NEAR((down[1] - down[0]) / g.unit, g.expected, g.tolerance);
    // Where the drawing has them, the right way up: x = 20 mm, y = 30 mm
    // from the top left, and the short line at the top.
    EXPECT_NEAR(across[0] / px_mm, 20, 0.2);
    auto corner = crossings(pic, false, static_cast<int>(6 * px_mm));
    ASSERT_EQ(corner.size(), 3u);
    EXPECT_NEAR(corner[0] / px_mm, 2, 0.2);
  }
}

// The figures come out as the TIFF shows them: rendered at the TIFF's
// resolution, the ink of each format lies where the TIFF's lies, and the
// other way round.
TEST_F(ZevconvPages, AgreesWithTheTiff) {
  dir.write("fig.zev", kFigures);
  auto r = conv({"-f", "tiff,svg,pdf,eps,png", "--line-width", "0.8", "--dpi", "127", "fig.zev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Gray tiff = render(dir, "fig.tif", 0);
  ASSERT_EQ(tiff.w, 300);
  ASSERT_EQ(tiff.h, 200);
  const double tiff_dpi = 300 / (240 / 25.4);
  for (const char* f : {"fig.svg", "fig.pdf", "fig.eps", "fig.png"}) {
    SCOPED_TRACE(f);
    Gray pic = render(dir, f, tiff_dpi);
    if (std::string(f) == "fig.png") {
      // 5 pixels a millimetre down to the TIFF's 1.25: a pixel is ink
      // when any of its 4 x 4 is.
      ASSERT_EQ(pic.w, 1200);
      Gray small;
      small.w = 300;
      small.h = 200;
      small.px.assign(300 * 200, 255);
      for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x)
          if (pic.at(x, y) < 200) small.px[static_cast<size_t>(y / 4) * 300 + x / 4] = 0;
      pic = small;
    }
    ASSERT_GE(pic.w, 300);
    ASSERT_GE(pic.h, 200);
    auto ink = [](const Gray& g, int x, int y) { return x >= 0 && y >= 0 && x < g.w && y < g.h && g.at(x, y) < 128; };
    auto near = [&](const Gray& g, int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (ink(g, x + dx, y + dy)) return true;
      return false;
    };
    long tiff_ink = 0, tiff_met = 0, pic_ink = 0, pic_met = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        if (ink(tiff, x, y)) {
          ++tiff_ink;
          tiff_met += near(pic, x, y);
        }
        if (ink(pic, x, y)) {
          ++pic_ink;
          pic_met += near(tiff, x, y);
        }
      }
    ASSERT_GT(tiff_ink, 1000);
    ASSERT_GT(pic_ink, 1000);
    EXPECT_GE(static_cast<double>(tiff_met) / tiff_ink, 0.9) << tiff_met << " of " << tiff_ink;
    EXPECT_GE(static_cast<double>(pic_met) / pic_ink, 0.9) << pic_met << " of " << pic_ink;
  }
}

// --paper: the drawing at true size in the middle of the paper, turned
// where it fits better; too large, it is refused for PDF and EPS alone,
// or with --fit made smaller, and zevconv says so (unless -q).
TEST_F(ZevconvPages, Paper) {
  dir.write("scale.zev", kScale);
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> args;
    int exit_code;
    std::string err;         // all of standard error
    const char* page;        // pdfinfo's page size, "" for no PDF
    const char* bbox;        // the EPS's bounding box
    double left_mm, gap_mm;  // the first vertical line and the next, on the paper
  } cases[] = {
      {"A4 turned", kMouse, {"--paper", "a4"}, 0, "", "841.89 x 595.276 pts (A4)", "0 0 842 596", 48.5, 100},
      {"letter turned", kMouse, {"--paper", "Letter"}, 0, "", "792 x 612 pts (letter)", "0 0 792 612", 39.7, 100},
      {"A3 turned", kMouse, {"--paper=a3"}, 0, "", "1190.55 x 841.89 pts (A3)", "0 0 1191 842", 110, 100},
      {"A4 upright", kA4, {"--paper", "a4"}, 0, "", "595.276 x 841.89 pts (A4)", "0 0 596 842", 20, 100},
      {"own paper", kMouse, {"--paper", "200x300"}, 0, "", "850.394 x 566.929 pts", "0 0 851 567", 50, 100},
      {"too large",
       kA3,
       {"--paper", "a4"},
       1,
       "zevconv: scale.zev: PDF nicht geschrieben: Zeichnung von 420 x 297 mm passt nicht auf A4; --fit verkleinert "
       "sie auf die Seite\n"
       "zevconv: scale.zev: EPS nicht geschrieben: Zeichnung von 420 x 297 mm passt nicht auf A4; --fit verkleinert "
       "sie auf die Seite\n",
       "",
       "",
       0,
       0},
      {"fitted",
       kA3,
       {"--paper", "a4", "--fit"},
       0,
       "zevconv: scale.zev: PDF auf A4 quer verkleinert auf 70.7 %\n"
       "zevconv: scale.zev: EPS auf A4 quer verkleinert auf 70.7 %\n",
       "841.89 x 595.276 pts (A4)",
       "0 0 842 596",
       20 * 297 / 420.0,
       100 * 297 / 420.0},
      {"fitted quietly",
       kA3,
       {"--paper", "a4", "--fit", "-q"},
       0,
       "",
       "841.89 x 595.276 pts (A4)",
       "0 0 842 596",
       20 * 297 / 420.0,
       100 * 297 / 420.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"scale.svg", "scale.pdf", "scale.eps"}) std::remove(dir.file(f).c_str());
    dir.write("t.inf", c.table);
    std::vector<std::string> args = {"-t", "t.inf", "-j", "1", "-f", "svg,pdf,eps"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("scale.zev");
    auto r = conv(args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(dir.exists("scale.svg")) << "the SVG takes no paper";
    if (!*c.page) {
      EXPECT_FALSE(dir.exists("scale.pdf"));
      EXPECT_FALSE(dir.exists("scale.eps"));
      continue;
    }
    auto info = zevtest::run({"/usr/bin/pdfinfo", "scale.pdf"}, dir.path());
    EXPECT_NE(info.out.find(std::string("Page size:       ") + c.page + "\n"), std::string::npos) << info.out;
    EXPECT_NE(dir.read("scale.eps").find(std::string("%%BoundingBox: ") + c.bbox + "\n"), std::string::npos);
    for (const char* f : {"scale.pdf", "scale.eps"}) {
      Gray pic = render(dir, f, 254);
      auto across = crossings(pic, true, pic.h / 2);
      ASSERT_EQ(across.size(), 2u) << f;
      EXPECT_NEAR(across[0] / 10, c.left_mm, 0.3) << f;
      EXPECT_NEAR((across[1] - across[0]) / 10, c.gap_mm, 0.1) << f;
    }
  }
}

// --fit-drawing: the page goes round the figures with a margin of 2 mm,
// arcs as far as they reach; an empty drawing keeps the tracing area.
TEST_F(ZevconvPages, FitDrawing) {
  // A line from (50, 40) to (90, 40) and a quarter arc round (70, 60) from
  // 180 to 270 degrees: down to y = 70, left to x = 60.
  dir.write("part.zev", crlf({"L", "50", "40", "90", "40", "B", "70", "60", "180", "270", "10", "0", "0", "0", "0"}));
  dir.write("leer.zev", "");
  auto r = conv({"-f", "svg,png", "--fit-drawing", "--dpi", "254", "part.zev", "leer.zev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(dir.read("part.svg").find("width=\"44mm\" height=\"34mm\" viewBox=\"0 0 44 34\""), std::string::npos);
  EXPECT_NE(dir.read("leer.svg").find("width=\"240mm\" height=\"160mm\""), std::string::npos);
  Gray pic = render(dir, "part.png", 0);
  ASSERT_EQ(pic.w, 440);
  ASSERT_EQ(pic.h, 340);
  auto top = crossings(pic, false, 220);  // x = 70: the line at y = 40, the arc's end at 70
  ASSERT_EQ(top.size(), 2u);
  EXPECT_NEAR(top[0], 20, 1);
  EXPECT_NEAR(top[1], 320, 1);
}

// Standard input and output: "-" reads the drawing, -o - writes the one
// output, with the bytes a file of it gets; nothing is left behind.
TEST_F(ZevconvPages, StandardInputAndOutput) {
  dir.write("fig.zev", kFigures);
  auto r = conv({"-f", "svg,ps", "fig.zev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string svg = dir.read("fig.svg"), ps = dir.read("fig.ps");
  const std::set<std::string> before = files();

  struct Case {
    std::vector<std::string> args;
    std::string in;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-f", "svg", "-o", "-", "-"}, kFigures, svg, ""},
      {{"-f", "ps", "-o", "-", "fig.zev"}, "", ps, ""},
      {{"-f", "ps", "-o-", "-v", "-"},
       kFigures,
       ps,
       "zevconv: (Standardeingabe): PostScript auf die Standardausgabe geschrieben\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    auto s = conv(c.args, c.in);
    EXPECT_EQ(s.exit_code, 0) << s.err;
    EXPECT_TRUE(s.out == c.out) << s.out.size() << " bytes, the file has " << c.out.size();
    EXPECT_EQ(s.err, c.err);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "a temporary file stays";
  }

  // "-" without -o -: outputs named stdin, in the working folder or -o's.
  r = conv({"-j", "1", "-f", "svg,ps", "-v", "-"}, kFigures);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "zevconv: (Standardeingabe): stdin.ps geschrieben\nzevconv: (Standardeingabe): stdin.svg geschrieben\n");
  EXPECT_EQ(dir.read("stdin.svg"), svg);
  EXPECT_EQ(dir.read("stdin.ps"), ps);
  TempDir out;
  r = conv({"-f", "pdf", "-o", out.path(), "-"}, kFigures);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(out.exists("stdin.pdf"));

  // Standard input that is no drawing gives no output at all.
  r = conv({"-f", "svg", "-o", "-", "-"}, std::string("L\r\n1\0\r\n", 6));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zevconv: (Standardeingabe): keine Zeichnung (Binärdaten: Byte 00h an Stelle 4)\n");
}

// Files that are not drawings are refused with the reason and get no
// output; an empty drawing (or one of blank lines) converts; the other
// drawings of the run are converted.
TEST_F(ZevconvPages, FilesThatAreNoDrawing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string refusal;  // "" when it converts
  } cases[] = {
      {"nul.zev", std::string("L\r\n1\r\n2\0\r\n3\r\n4\r\n", 16), "keine Zeichnung (Binärdaten: Byte 00h an Stelle 7)"},
      {"ctrl.zev", "L\r\n1\r\n2\r\n\x01\r\n4\r\n", "keine Zeichnung (Binärdaten: Byte 01h an Stelle 9)"},
      {"elf.zev",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       "keine Zeichnung (Binärdaten: Byte 02h an Stelle 4)"},
      {"text.zev", "Liebe Grüße\r\nvom Zeichenbüro\r\n",
       "keine Zeichnung (keine Zeile L, R, K oder B, mit der eine Figur beginnt)"},
      {"shifted.zev", crlf({"X", "L", "1", "2", "3", "4"}),
       "keine Zeichnung (keine Zeile L, R, K oder B, mit der eine Figur beginnt)"},
      {"small.zev", crlf({"l", "1", "2", "3", "4", "L ", "1", "2", "3", "4"}),
       "keine Zeichnung (keine Zeile L, R, K oder B, mit der eine Figur beginnt)"},
      {"empty.zev", "", ""},
      {"blank.zev", "\r\n  \r\n\r\n", ""},
      {"after.zev", crlf({"K", "50", "50", "10", "0", "0"}) + "\x1a" + std::string("\0\1binary", 8), ""},
      {"tabbed.zev", crlf({"R", "\t1", "2", "3", "4"}) + "\f", ""},
  };
  std::vector<std::string> args = {"-f", "svg,hpgl,tiff"};
  for (const auto& c : cases) {
    dir.write(c.name, c.bytes);
    args.push_back(c.name);
  }
  auto r = conv(args);
  EXPECT_EQ(r.exit_code, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = std::string(c.name).substr(0, std::string(c.name).find('.'));
    if (c.refusal.empty()) {
      EXPECT_EQ(r.err.find(c.name), std::string::npos) << r.err;
      for (const char* ext : {".svg", ".hgl", ".tif"}) EXPECT_TRUE(dir.exists(stem + ext)) << ext;
    } else {
      EXPECT_NE(r.err.find(std::string("zevconv: ") + c.name + ": " + c.refusal + "\n"), std::string::npos) << r.err;
      for (const char* ext : {".svg", ".hgl", ".tif"}) EXPECT_FALSE(dir.exists(stem + ext)) << ext;
    }
  }
}

// Numbers far beyond the page (1E63 and its like) make no broken file: the
// visible part of a line through the page is drawn, the rest left out.
TEST_F(ZevconvPages, FarAwayFigures) {
  dir.write("far.zev", crlf({"L",     "-1E63", "80",   "1E63", "80", "K",     "0",     "0",   "1E40", "0", "0",
                             "B",     "1E60",  "5",    "0",    "90", "-1E60", "0",     "0",   "0",    "0", "R",
                             "-1E50", "-1E50", "1E50", "1E50", "L",  "120",   "-9E62", "120", "9E62"}));
  auto r = conv({"-f", "svg,pdf,eps,png", "--dpi", "100", "far.zev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* f : {"far.svg", "far.pdf", "far.eps", "far.png"}) {
    SCOPED_TRACE(f);
    Gray pic = render(dir, f, 100);
    ASSERT_GT(pic.w, 900);
    // The horizontal and the vertical line, crossing in the middle.
    EXPECT_EQ(crossings(pic, true, pic.h / 4).size(), 1u);
    EXPECT_EQ(crossings(pic, false, pic.w / 4).size(), 1u);
  }
}

// Outputs that cannot be written whole are not written at all: a disk that
// fills up, and a page too large for the PNG stops before any output.
TEST_F(ZevconvPages, FailedWrites) {
  std::string big;
  for (int i = 0; i < 6000; ++i)
    big += crlf({"L", std::to_string(i * 0.037), std::to_string(i % 157), std::to_string(240 - i * 0.039), "159.5"});
  dir.write("big.zev", big);
  TempDir small;
  auto r = conv({"-f", "svg,pdf,eps,png", "-o", small.path(), "big.zev"}, "",
                {{"ZEVANORT_DRIVES", "C=/;E=" + small.path() + ":1457664:20000"}});
  EXPECT_EQ(r.exit_code, 1);
  for (const char* f : {"SVG", "PDF", "EPS", "PNG"})
    EXPECT_NE(
        r.err.find(std::string("big.zev: ") + f + " nicht geschrieben: Schreibfehler, DOS-Fehler 39: Datenträger voll"),
        std::string::npos)
        << r.err;
  // Nothing but the disk's own ledger of its free bytes.
  for (const auto& e : std::filesystem::directory_iterator(small.path()))
    EXPECT_EQ(e.path().filename(), dos::disk::kLedger);

  r = conv({"-f", "svg,png", "--dpi", "9600", "big.zev"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "zevconv: Kalibrierung table.inf: Bild von 90709 x 60472 Punkten zu groß (höchstens 32767 je Seite und "
            "268435456 in allem) (für PNG)\n");
  EXPECT_FALSE(dir.exists("big.svg"));
}

// All nine formats at once, in one child after the other and shared out
// among children: the suite's five keep the bytes of a run of them alone,
// the page formats are whole; names follow the drawing's case.
TEST_F(ZevconvPages, AllNineFormats) {
  dir.write("fig.zev", kFigures);
  dir.write("FIG2.ZEV", kFigures);
  auto r = conv({"-f", "hpgl,dxf,ps,tiff,pcx", "fig.zev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> five;
  for (const char* e : {"hgl", "dxf", "ps", "tif", "pcx"}) five[e] = dir.read(std::string("fig.") + e);
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    auto s = conv({"--force", "-j", jobs, "-f", "hpgl,dxf,ps,tiff,pcx,svg,pdf,eps,png", "fig.zev", "FIG2.ZEV"});
    ASSERT_EQ(s.exit_code, 0) << s.err;
    for (const auto& [e, bytes] : five) EXPECT_TRUE(dir.read("fig." + e) == bytes) << e;
    for (const char* e : {"SVG", "PDF", "EPS", "PNG"}) EXPECT_TRUE(dir.exists(std::string("FIG2.") + e)) << e;
    EXPECT_EQ(zevtest::run({"/usr/bin/qpdf", "--check", "fig.pdf"}, dir.path()).exit_code, 0);
    EXPECT_GT(render(dir, "fig.svg", 96).w, 900);
    EXPECT_EQ(render(dir, "fig.eps", 72).w, 681);
    EXPECT_EQ(render(dir, "fig.png", 0).w, 2835);
  }
}

// Links that another user put in a folder open to all, under the
// temporary names a run of zevconv would use (its process number is in
// them), lead nowhere: the victim keeps its bytes, the outputs are whole.
TEST_F(ZevconvPages, PlantedLinksAreNotFollowed) {
  dir.write("fig.zev", kFigures);
  auto r = conv({"-f", "svg,ps", "fig.zev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string svg = dir.read("fig.svg"), ps = dir.read("fig.ps");
  TempDir open_folder, victim;
  victim.write("precious", "keep me");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;  // on standard output
    bool in_folder;   // the outputs in open_folder
  } cases[] = {
      {"into the folder", {"-j", "1", "-f", "svg,ps", "-o", open_folder.path(), "fig.zev"}, "", true},
      {"standard output", {"-f", "ps", "-o", "-", "fig.zev"}, ps, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
      // The names of this very process, which zevconv becomes.
      unsigned long id = static_cast<unsigned long>(getpid()) % (36UL * 36 * 36 * 36 * 36);
      std::string p36(5, '0');
      for (int i = 4; i >= 0; --i, id /= 36)
        p36[static_cast<size_t>(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[id % 36];
      for (int n = 0; n < 16; ++n) {
        std::string link = open_folder.file("ZV$" + p36 + ".00" + "0123456789ABCDEF"[n]);
        if (symlink(victim.file("precious").c_str(), link.c_str()) != 0) _exit(125);
      }
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      dup2(out[1], 1);
      close(out[0]);
      setenv("TMPDIR", open_folder.path().c_str(), 1);
      std::vector<std::string> args = {zevconv(), "-t", "table.inf"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string got;
    char buf[65536];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(victim.read("precious"), "keep me");
    EXPECT_TRUE(got == c.out) << got.size() << " bytes";
    if (c.in_folder) {
      EXPECT_EQ(open_folder.read("fig.svg"), svg);
      EXPECT_EQ(open_folder.read("fig.ps"), ps);
    }
    for (const auto& e : std::filesystem::directory_iterator(open_folder.path()))
      EXPECT_TRUE(e.is_symlink() || e.path().filename().string().rfind("fig.", 0) == 0) << e.path();
  }
}

}  // namespace
