// Tracing over a scan: a known drawing rendered by the test at 200 dpi,
// askew, shifted and noisy, saved as PNG and TIFF; laid under the drawing,
// registered by reference points, and traced at 8x by a headless script
// that clicks where the screen shows the scan's marks. The records must lie
// within 0.2 mm of the drawing's true corners. Also the side file through
// open, trace, save and open again, and what a missing image or a damaged
// side file does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/progtest.h"
#include "support/tablet.h"
#include "ui/uitest.h"

namespace {

using zevtest::crlf;
using zevtest::TempDir;
using namespace zevtest::tablet;
using zevtest::script::then;
using zevtest::script::then_type;

struct P {
  double x = 0, y = 0;
};

// The paper: a rectangle with a dot on each corner, and four marks near the
// paper's corners, in millimetres from its top left corner (y downwards).
const P kEcken[4] = {{30, 30}, {170, 30}, {170, 110}, {30, 110}};
const P kMarken[4] = {{10, 10}, {190, 130}, {190, 10}, {10, 130}};
constexpr double kDpi = 200, kPxMm = kDpi / 25.4;
constexpr double kPapierW = 200, kPapierH = 140;

// How the paper lay on the scanner: stretched (a scanner's uneven feed),
// turned and shifted.
struct Lage {
  double winkel = 1.5, dx = 6, dy = 4;  // degrees, mm
  double sx = 1, sy = 1;
  // The image pixel (continuous) of a point of the paper.
  P px(P p) const {
    const double a = winkel * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double x = p.x * sx, y = p.y * sy;
    return {(c * x - s * y + dx) * kPxMm, (s * x + c * y + dy) * kPxMm};
  }
  P papier(P q) const {
    const double a = winkel * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double x = q.x / kPxMm - dx, y = q.y / kPxMm - dy;
    return {(c * x + s * y) / sx, (-s * x + c * y) / sy};
  }
};

double segment_abstand(P p, P a, P b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  double t = ((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy);
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - a.x - t * vx, p.y - a.y - t * vy);
}

// The scan as an 8-bit grey BMP with its resolution: lines 0.35 mm wide,
// dots 1.2 mm across, 2 x 2 samples a pixel, noise of a fixed sequence.
void scan_bmp(const std::string& path, const Lage& lage) {
  const int w = static_cast<int>(kPapierW * kPxMm), h = static_cast<int>(kPapierH * kPxMm);
  uint32_t rnd = 12345;
  zevtest::write_file(path, grey_bmp(w, h, kDpi, [&](int i, int j) {
                        int dark = 0;
                        for (int k = 0; k < 4; ++k) {
                          const P p = lage.papier({i + 0.25 + 0.5 * (k % 2), j + 0.25 + 0.5 * (k / 2)});
                          bool ink = false;
                          for (int c = 0; c < 4 && !ink; ++c)
                            ink = segment_abstand(p, kEcken[c], kEcken[(c + 1) % 4]) < 0.175;
                          for (const P& d : kEcken) ink = ink || std::hypot(p.x - d.x, p.y - d.y) < 0.6;
                          for (const P& d : kMarken) ink = ink || std::hypot(p.x - d.x, p.y - d.y) < 0.6;
                          dark += ink;
                        }
                        rnd = rnd * 1103515245u + 12345u;
                        const int noise = static_cast<int>((rnd >> 16) % 41) - 20;
                        return static_cast<uint8_t>(std::max(0, std::min(255, 245 - dark * 230 / 4 + noise)));
                      }));
}

// The BMP as PNG and as a TIFF of two pages (the scan first), by Pillow.
void png_und_tiff(const TempDir& dir) {
  const char* py =
      "from PIL import Image\n"
      "im = Image.open('SCAN.BMP').convert('L')\n"
      "im.save('SCAN.PNG', dpi=(200, 200))\n"
      "im.save('SCAN.TIF', dpi=(200, 200), save_all=True, append_images=[Image.new('L', (64, 48), 0)],\n"
      "        compression='tiff_deflate')\n";
  auto r = zevtest::run({"/usr/bin/python3", "-c", py}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

// The view as the tracing program keeps it (640 x 448 pixels over 240 x
// 160 mm, one scale, the area centred, steps of the square root of two), so
// that the script knows where to look.
struct Ansicht {
  int stufe = 0;
  double s = 8.0 / 3, ox = 0, oy = (448 - 160 * 8.0 / 3) / 2;
  static double halten(double o, double size, double view) {
    return size <= view ? (view - size) / 2 : std::max(view - size, std::min(0.0, o));
  }
  void zoom(P p, int schritte) {
    const double mx = (p.x - ox) / s, my = (p.y - oy) / s;
    stufe = std::max(0, std::min(12, stufe + schritte));
    s = 8.0 / 3 * std::pow(2.0, stufe / 2.0);
    ox = halten(p.x - mx * s, 240 * s, 640);
    oy = halten(p.y - my * s, 160 * s, 448);
  }
  P px(P mm) const { return {ox + mm.x * s, oy + mm.y * s}; }
};

int rund(double v) { return static_cast<int>(std::lround(v)); }
std::string at(P p) { return std::to_string(rund(p.x)) + " " + std::to_string(rund(p.y)); }

// The centre of the dot nearest to `bei` in a screenshot: the pixels of the
// scan's ink (dark, not the area's blue) around which a whole 11 x 11 square
// is ink, which the lines are too thin for.
bool punkt_finden(const std::string& png, P bei, P* mitte) {
  uitest::Image img;
  if (!uitest::read_png(png, &img)) return false;
  auto ink = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= img.w || y >= 448) return false;
    const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.w + x) * 3];
    return p[0] < 58 && p[2] < 120;
  };
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = rund(bei.y) - 60; y <= rund(bei.y) + 60; ++y) {
    for (int x = rund(bei.x) - 60; x <= rund(bei.x) + 60; ++x) {
      int voll = 0;
      for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) voll += ink(x + dx, y + dy);
      if (voll >= 118) sx += x, sy += y, ++n;
    }
  }
  if (n < 10) return false;
  *mitte = {sx / n, sy / n};
  return true;
}

// A program directory for tablet with the scan beside it.
struct Lauf {
  TempDir dir;
  std::map<std::string, std::string> env;
  // The folder is drive D as well, so that its files have short DOS names.
  explicit Lauf(const std::string& oef = "")
      : env(zevtest::headless_env(dir.file("s.txt"), "C=/;D=" + zevtest::real_path(dir.path()))) {
    prepare(dir, oef);
    dir.copy_from_progdir("datei.box");
  }
  zevtest::RunResult run(const std::string& script) {
    dir.write("s.txt", script);
    return zevtest::run({dir.file("tablet")}, dir.path(), "", env);
  }
  static std::string dos(const std::string& name) { return "D:\\" + name; }
};

// "V", the image typed into the open dialog (Enter changes into its folder,
// Enter again opens it), and "Punkte".
std::string bild_oeffnen(const std::string& dos_path) {
  return "wait 100\nkey v\n" + then_type(dos_path) + then("Enter") + then("Enter") + then_type("p");
}

// Registers the scan with the marks, then looks at or traces the corners.
// Each phase adds to the script of the one before where that one took a
// picture: the dots are found on the screen the program shows.
struct Einpassen {
  Lage lage;
  int marken = 2;
  std::string bild;
  std::vector<P> gefunden;  // the dots found so far: marks, then corners

  // Where a point of the paper shows at 1x and at 8x around it: before the
  // registration the image lies at its true size at the area's corner,
  // after it the paper's millimetres are the drawing's.
  P bei_1x(P papier, bool eingepasst) const {
    const P q = lage.px(papier);
    return Ansicht().px(eingepasst ? papier : P{q.x / kPxMm, q.y / kPxMm});
  }
  P bei_8x(P papier, bool eingepasst) const {
    Ansicht a;
    const P p1 = bei_1x(papier, eingepasst);
    a.zoom({static_cast<double>(rund(p1.x)), static_cast<double>(rund(p1.y))}, 6);
    const P q = lage.px(papier);
    return a.px(eingepasst ? papier : P{q.x / kPxMm, q.y / kPxMm});
  }
  // Leaves the program after a picture: Ende, and Ja when it asks.
  const std::string kGehen = "key e\nwait 300\nkey j\n";

  // Zoom at the point (its pixel at 1x); a picture, or a click on the dot
  // found there.
  std::string hin(P papier, bool eingepasst, size_t i, const std::string& shot) const {
    std::string s = "key 0\nmove " + at(bei_1x(papier, eingepasst)) + "\nwheel 6\n";
    if (i < gefunden.size()) return s + "move " + at(gefunden[i]) + "\nclick " + at(gefunden[i]) + "\n";
    return s + "move 5 5\nwait 10\nshot " + shot + "\n" + kGehen;
  }
  // The script as far as the dots are known, ending with a picture of the
  // next one (or, all known, the corners traced and saved).
  std::string script() const {
    std::string s = bild_oeffnen(bild);
    size_t i = 0;
    for (int m = 0; m < marken; ++m, ++i) {
      // From the second mark on the image lies about where it belongs.
      s += hin(kMarken[m], m >= 2, i, "dot.png");
      if (i >= gefunden.size()) return s;
      // The mark's coordinates as the status row shows them: Y upwards.
      s += then_type(std::to_string(rund(kMarken[m].x))) + "key Tab\ntype " + std::to_string(rund(160 - kMarken[m].y)) +
           "\nkey Enter\n";
    }
    s += "key Esc\n" + zevtest::script::shot("fit.png") + "key Enter\nkey l\n";
    for (int c = 0; c <= 4; ++c, ++i) {
      const size_t k = c < 4 ? i : marken;  // the first corner again ends the outline
      s += hin(kEcken[c % 4], true, k, "dot.png");
      if (k >= gefunden.size()) return s;
    }
    return s + "key Esc\nkey s\n" + then("Enter");
  }
  size_t dots() const { return marken + 4; }
};

// Runs the phases; answers the records written.
std::string einpassen_und_zeichnen(Einpassen& e, Lauf& l) {
  while (e.gefunden.size() < e.dots()) {
    auto r = l.run(e.script());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const size_t i = e.gefunden.size();
    const bool marke = i < static_cast<size_t>(e.marken);
    const P papier = marke ? kMarken[i] : kEcken[i - e.marken];
    P mitte;
    if (!punkt_finden(l.dir.file("dot.png"), e.bei_8x(papier, !marke || i >= 2), &mitte)) {
      ADD_FAILURE() << "no dot on the screen near point " << i;
      return "";
    }
    e.gefunden.push_back(mitte);
  }
  auto r = l.run(e.script());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return l.dir.read("zev.tmp");
}

// Every point of the records lies within 0.2 mm of a true corner, every
// corner has a point, and the outline is closed: four lines.
void ecken_pruefen(const std::string& zev) {
  std::vector<std::string> z = zevtest::crlf_lines(zev);
  ASSERT_EQ(z.size(), 20u) << zev;
  int getroffen[4] = {0, 0, 0, 0};
  for (int rec = 0; rec < 4; ++rec) {
    ASSERT_EQ(z[rec * 5], "L");
    for (int k = 0; k < 2; ++k) {
      const P p{std::stod(z[rec * 5 + 1 + 2 * k]), std::stod(z[rec * 5 + 2 + 2 * k])};
      double best = 1e9;
      int which = 0;
      for (int c = 0; c < 4; ++c) {
        const double d = std::hypot(p.x - kEcken[c].x, p.y - kEcken[c].y);
        if (d < best) best = d, which = c;
      }
      EXPECT_LT(best, 0.2) << "record " << rec + 1 << " point " << k + 1 << " at " << p.x << ", " << p.y;
      ++getroffen[which];
    }
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(getroffen[c], 2) << "corner " << c + 1;
}

std::string golden(const Lauf& l, const std::string& shot, const std::string& name);

class Vorlage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevtest::file_exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 with Pillow is needed";
  }
};

// Two marks give a similarity: the turned, shifted scan traces straight.
TEST_F(Vorlage, TwoPointsThenTheCornersAt8xWithin02mm) {
  for (const char* file : {"SCAN.PNG", "SCAN.TIF"}) {
    SCOPED_TRACE(file);
    Lauf l;
    Einpassen e;
    scan_bmp(l.dir.file("SCAN.BMP"), e.lage);
    png_und_tiff(l.dir);
    e.bild = l.dos(file);
    ecken_pruefen(einpassen_und_zeichnen(e, l));
    EXPECT_EQ(l.dir.read("speich.inf"), "\r\n");
    // The underlay stays with the drawing in vor.tmp.
    const std::vector<std::string> vor = zevtest::crlf_lines(l.dir.read("vor.tmp"));
    ASSERT_GE(vor.size(), 5u);
    EXPECT_EQ(vor[0], "ZEVANORT Vorlage 1");
    EXPECT_EQ(vor[1], "Bild=" + e.bild);
    EXPECT_EQ(vor[4], "Zeigen=1");
  }
}

// A scan stretched unevenly: three marks give the affine map, four the same
// by least squares; two would leave it 0.4 % off.
TEST_F(Vorlage, ThreeOrFourPointsFitAnAffineMap) {
  for (int marken : {3, 4}) {
    SCOPED_TRACE(std::to_string(marken) + " marks");
    Lauf l;
    Einpassen e;
    e.lage.sx = 1.004;
    e.lage.sy = 0.997;
    e.marken = marken;
    scan_bmp(l.dir.file("SCAN.BMP"), e.lage);
    png_und_tiff(l.dir);
    e.bild = l.dos("SCAN.PNG");
    ecken_pruefen(einpassen_und_zeichnen(e, l));
    // The box after the fit tells the largest residual.
    if (marken == 4) {
      EXPECT_EQ(golden(l, "fit.png", "tablet_box49_rest.png"), "");
    }
  }
}

// Whether the screenshot shows the underlay at a pixel: its tones have red
// in them, the area's blue has none.
bool zeigt_vorlage(const std::string& png, int x, int y) {
  uitest::Image img;
  if (!uitest::read_png(png, &img)) return false;
  return img.rgb[(static_cast<size_t>(y) * img.w + x) * 3] > 60;
}

std::string golden(const Lauf& l, const std::string& shot, const std::string& name) {
  return uitest::compare_golden(l.dir.file(shot), "programs", name);
}

// The underlay under figures, grid and rubber band, at 1x and at 8x (the
// band follows across the zoom); the underlay's box; and switched off.
TEST_F(Vorlage, GoldenPictures) {
  Lauf l;
  scan_bmp(l.dir.file("SCAN.BMP"), Lage{});
  auto r = l.run("wait 100\nkey v\n" + then_type("D:\\SCAN.BMP") + then("Enter") + then("Enter") +
                 zevtest::script::shot("wahl.png") +
                 "type s\nwait 100\n"
                 "key g\nkey r\nclick 94 102\nclick 466 326\nkey k\nclick 280 214\nclick 330 214\n"
                 "key l\nclick 120 300\nmove 300 380\nwait 10\nshot v1x.png\nmove 462 322\nwheel 6\nwait 10\n"
                 "shot v8x.png\n"
                 "key 0\nkey v\n" +
                 zevtest::script::shot("menue.png") +
                 "type z\nwait 100\nkey F2\nmove 310 380\nwait 10\n"
                 "shot aus.png\nkey Esc\nkey e\nwait 300\nkey j\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(golden(l, "wahl.png", "tablet_vorlage_wahl.png"), "");
  EXPECT_EQ(golden(l, "v1x.png", "tablet_vorlage_1x.png"), "");
  EXPECT_EQ(golden(l, "v8x.png", "tablet_vorlage_8x.png"), "");
  EXPECT_EQ(golden(l, "menue.png", "tablet_vorlage_menue.png"), "");
  EXPECT_TRUE(zeigt_vorlage(l.dir.file("v1x.png"), 200, 200));
  EXPECT_FALSE(zeigt_vorlage(l.dir.file("aus.png"), 200, 200)) << "F2 switches it off";
  EXPECT_EQ(zevtest::crlf_lines(l.dir.read("vor.tmp")).at(4), "Zeigen=0");
}

// An image that cannot serve gives a box that names it and says why, at
// once also for a head that claims a giant; nothing lies under the drawing.
TEST_F(Vorlage, AnImageThatCannotServe) {
  const std::string bmp_kopf = std::string("BM") + std::string(12, '\0') + std::string("\x28\0\0\0", 4);
  auto le32 = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  const struct {
    const char* what;
    const char* name;
    std::string bytes;  // empty: the scan cut short
    const char* png;
  } cases[] = {
      {"no image", "TEXT.PNG", "Das ist kein Bild.\r\n", "tablet_bild_kein.png"},
      {"cut short", "HALB.BMP", "", "tablet_bild_defekt.png"},
      {"a head of 100000 x 100000 pixels", "RIESE.BMP",
       bmp_kopf + le32(100000) + le32(100000) + std::string("\1\0\x08\0", 4) + std::string(24, '\0'),
       "tablet_bild_gross.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lauf l;
    if (c.bytes.empty()) {
      scan_bmp(l.dir.file("SCAN.BMP"), Lage{});
      l.dir.write(c.name, l.dir.read("SCAN.BMP").substr(0, 200000));
    } else {
      l.dir.write(c.name, c.bytes);
    }
    auto r = l.run("wait 100\nkey v\n" + then_type(std::string("D:\\") + c.name) + then("Enter") + then("Enter") +
                   zevtest::script::shot("box.png") + "key Enter\nwait 100\nkey e\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(golden(l, "box.png", c.png), "");
    EXPECT_FALSE(l.dir.exists("vor.tmp"));
  }
}

// A drawing with a side file beside it opens with its underlay; a side
// file whose image is missing gives a box, the drawing opens without it and
// the side file is kept for the save; a damaged one gives a box and goes.
// The drawing itself comes back byte for byte.
TEST_F(Vorlage, TheSideFileOpensWithTheDrawing) {
  const std::string zev = crlf({"R", "40", "40", "80", "70"});
  const std::string kopf = "ZEVANORT Vorlage 1\r\n", karte = "X=0.127 0 10\r\nY=0 0.127 5\r\n";
  const struct {
    const char* what;
    std::string vor;
    const char* shot_golden;  // "" no box
    bool gezeigt;
    std::string vor_tmp;  // after the run; "" none
  } cases[] = {
      {"its image beside it", kopf + "Bild=SCAN.BMP\r\n" + karte, "", true,
       kopf + "Bild=D:\\SCAN.BMP\r\nX=0.127 0 10\r\nY=0 0.127 5\r\nZeigen=1\r\n"},
      {"switched off", kopf + "Bild=SCAN.BMP\r\n" + karte + "Zeigen=0\r\n", "", false,
       kopf + "Bild=D:\\SCAN.BMP\r\nX=0.127 0 10\r\nY=0 0.127 5\r\nZeigen=0\r\n"},
      {"its image by its full path", kopf + "Bild=D:\\SCAN.BMP\r\n" + karte, "", true,
       kopf + "Bild=D:\\SCAN.BMP\r\nX=0.127 0 10\r\nY=0 0.127 5\r\nZeigen=1\r\n"},
      {"its image missing", kopf + "Bild=FEHLT.BMP\r\n" + karte, "tablet_box37.png", false,
       kopf + "Bild=D:\\FEHLT.BMP\r\nX=0.127 0 10\r\nY=0 0.127 5\r\nZeigen=1\r\n"},
      {"damaged", kopf + "Bild=SCAN.BMP\r\nX=0.127 0 10\r\nY=0 0,127 5\r\n", "tablet_box38.png", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lauf l("D:\\HAUS.ZEV");
    scan_bmp(l.dir.file("SCAN.BMP"), Lage{});
    l.dir.write("HAUS.ZEV", zev);
    l.dir.write("HAUS.VOR", c.vor);
    l.dir.write("vor.tmp", "the last run's");
    std::string script = "wait 100\n";
    if (*c.shot_golden) script += zevtest::script::shot("box.png") + "key Enter\nwait 100\n";
    auto r = l.run(script + "move 200 200\nwait 10\nshot da.png\nkey e\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    if (*c.shot_golden) {
      EXPECT_EQ(golden(l, "box.png", c.shot_golden), "");
    }
    EXPECT_EQ(zeigt_vorlage(l.dir.file("da.png"), 100, 100), c.gezeigt);
    EXPECT_EQ(l.dir.read("zev.tmp"), zev);
    EXPECT_EQ(l.dir.exists("vor.tmp") ? l.dir.read("vor.tmp") : "", c.vor_tmp);
    EXPECT_EQ(l.dir.read("HAUS.VOR"), c.vor) << "the side file is only read";
  }
}

// Two points and their distance change the scale alone: the first point
// stays where it lay, the second moves to the distance typed (here twice
// the true one).
TEST_F(Vorlage, TwoPointsAndTheirDistanceScaleAlone) {
  Lauf l;
  Einpassen e;  // for the places of the marks before a registration
  scan_bmp(l.dir.file("SCAN.BMP"), e.lage);
  std::string s = "wait 100\nkey v\n" + then_type("D:\\SCAN.BMP") + then("Enter") + then("Enter") + then_type("a");
  for (int m = 0; m < 2; ++m) {
    const P p1 = e.bei_1x(kMarken[m], false), p8 = e.bei_8x(kMarken[m], false);
    s += "key 0\nmove " + at(p1) + "\nwheel 6\nmove " + at(p8) + "\nclick " + at(p8) + "\n";
  }
  const double wahr = std::hypot(kMarken[1].x - kMarken[0].x, kMarken[1].y - kMarken[0].y);
  char abstand[32];
  std::snprintf(abstand, sizeof abstand, "%.2f", 2 * wahr);
  auto r =
      l.run(s + then_type(abstand) + "key Enter\n" + zevtest::script::shot("box.png") + "key Enter\nwait 100\nkey e\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(golden(l, "box.png", "tablet_box49_abstand.png"), "");
  const std::vector<std::string> vor = zevtest::crlf_lines(l.dir.read("vor.tmp"));
  ASSERT_GE(vor.size(), 4u);
  double a = 0, b = 0, c = 0, d = 0, ee = 0, f = 0;
  ASSERT_EQ(std::sscanf(vor[2].c_str(), "X=%lf %lf %lf", &a, &b, &c), 3) << vor[2];
  ASSERT_EQ(std::sscanf(vor[3].c_str(), "Y=%lf %lf %lf", &d, &ee, &f), 3) << vor[3];
  EXPECT_NEAR(a, 2 * 25.4 / 200, 0.001);
  EXPECT_NEAR(ee, 2 * 25.4 / 200, 0.001);
  EXPECT_NEAR(b, 0, 1e-9) << "no turn";
  EXPECT_NEAR(d, 0, 1e-9);
  // The first mark where it lay at the true size.
  const P q = e.lage.px(kMarken[0]);
  EXPECT_NEAR(a * q.x + b * q.y + c, q.x / kPxMm, 0.05);
  EXPECT_NEAR(d * q.x + ee * q.y + f, q.y / kPxMm, 0.05);
}

}  // namespace
