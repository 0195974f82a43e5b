// The tracing program's model, in this process: the mapping of pointer
// positions to millimetres and the records they make, the snap, the drawing
// read and written back, the name speich.inf carries, and the clipping of
// figures to the tracing area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/vorlagedatei.h"
#include "exchange/zev_graph.h"
#include "programs/tablet/einpassung.h"
#include "programs/tablet/figur.h"
#include "programs/tablet/flaeche.h"
#include "programs/tablet/namen.h"
#include "programs/tablet/verlauf.h"
#include "programs/tablet/zeichnung.h"
#include "support/progtest.h"

namespace {

using flaeche::Punkt;

// The mouse's calibration: 640 x 448 pixels over 240 x 160 mm. One scale
// for both axes, 8/3 pixels a millimetre: the area is 426.67 pixels high,
// centred, its top edge 10.67 pixels down.
void mouse_area() { flaeche::set_area(640, 448, 240, 160); }

// The point of a pointer pixel, on the area.
Punkt at(int px, int py) { return flaeche::auf_flaeche({flaeche::x_mm(px), flaeche::y_mm(py)}); }

std::string lines(std::initializer_list<const char*> ls) {
  std::string s;
  for (const char* l : ls) s += std::string(l) + "\r\n";
  return s;
}

TEST(TabletModel, PointerPointsMakeRecords) {
  mouse_area();
  struct Case {
    const char* what;
    std::string record;
    std::string want;
  } cases[] = {
      // The margin above and below the area gives its edge.
      {"line over the whole view", zeichnung::linie(at(0, 0), at(639, 447)),
       lines({"L", "0.00", "0.00", "239.63", "160.00"})},
      {"rectangle", zeichnung::rechteck(at(100, 100), at(200, 200)), lines({"R", "37.50", "33.50", "75.00", "71.00"})},
      {"rectangle from its lower right corner", zeichnung::rechteck(at(200, 200), at(100, 100)),
       lines({"R", "75.00", "71.00", "37.50", "33.50"})},
      {"circle", zeichnung::kreis(at(320, 224), at(400, 224)), lines({"K", "120.00", "80.00", "30.00", "0", "0"})},
      {"arc, a quarter from 0 degrees", zeichnung::bogen(at(320, 224), at(400, 224), at(320, 100)),
       lines({"B", "120.00", "80.00", "0", "90", "30.00", "150.00", "80.00", "0", "0"})},
      {"arc across 0 degrees: 300 to 390", zeichnung::bogen({10000, 10000}, {12500, 14330}, {14330, 7500}),
       lines({"B", "100.00", "100.00", "300", "390", "50.00", "125.00", "143.30", "0", "0"})},
      {"arc with angles in hundredths", zeichnung::bogen({10000, 10000}, {13000, 6000}, {7000, 10000}),
       lines({"B", "100.00", "100.00", "53.13", "180", "50.00", "130.00", "60.00", "0", "0"})},
      {"arc of almost a full turn", zeichnung::bogen({10000, 10000}, {15000, 10000}, {15000, 10001}),
       lines({"B", "100.00", "100.00", "0", "359.99", "50.00", "150.00", "100.00", "0", "0"})},
      {"line of two equal points", zeichnung::linie(at(5, 5), at(5, 5)), ""},
      {"circle of radius 0", zeichnung::kreis(at(5, 5), at(5, 5)), ""},
      {"arc whose end lies on its start ray", zeichnung::bogen({10000, 10000}, {15000, 10000}, {20000, 10000}), ""},
      {"arc ending in its centre", zeichnung::bogen({10000, 10000}, {15000, 10000}, {10000, 10000}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record, c.want) << c.what;
}

TEST(TabletModel, ArcAnglesStayInTheirRange) {
  mouse_area();
  // Start points all round the circle, ends a little counter-clockwise and
  // a little clockwise of them: 0 <= a1 < 360 and a1 < a2 < a1 + 360.
  for (int deg = 0; deg < 360; deg += 15) {
    for (int step : {10, -10}) {
      double a = deg * 3.14159265358979 / 180, b = (deg + step) * 3.14159265358979 / 180;
      Punkt c{12000, 8000};
      Punkt s{std::round(c.x + 4000 * std::cos(a)), std::round(c.y - 4000 * std::sin(a))};
      Punkt e{std::round(c.x + 3000 * std::cos(b)), std::round(c.y - 3000 * std::sin(b))};
      zeichnung::laden_text(zeichnung::bogen(c, s, e));
      ASSERT_EQ(zeichnung::anzahl(), 1u) << deg;
      const auto f = zeichnung::figur(0);
      EXPECT_GE(f.n[2], 0) << deg;
      EXPECT_LT(f.n[2], 360) << deg;
      EXPECT_GT(f.n[3], f.n[2]) << deg;
      EXPECT_LT(f.n[3], f.n[2] + 360) << deg;
      EXPECT_NEAR(f.n[3] - f.n[2], step > 0 ? 10 : 350, 0.05) << deg;
    }
  }
}

TEST(TabletModel, SnapToTheNearestGridPointOnTheArea) {
  struct Case {
    double w_mm, v, want;
  } cases[] = {
      {240, 0, 0},         {240, 249, 0},       {240, 250, 500},
      {240, 1249, 1000},   {240, 23963, 24000},  // the last pixel column snaps onto the far edge
      {242, 24163, 24000},                       // a width off the grid ends at the last grid point
      {240, -300, 0},
  };
  for (const Case& c : cases) {
    flaeche::set_area(640, 448, c.w_mm, 160);
    EXPECT_EQ(flaeche::snap_x(c.v), c.want) << c.w_mm << " " << c.v;
  }
  mouse_area();
  // 37.50 (halves away from 0) and 33.50, which the user sees as Y 126.50
  // (the grid counts from the lower edge).
  EXPECT_EQ(flaeche::snap(at(100, 100)), (Punkt{4000, 3500}));
  EXPECT_EQ(flaeche::snap_y(16000), 16000);
  // An area 162 mm high: its grid lies 2 mm off the top edge.
  flaeche::set_area(640, 448, 240, 162);
  EXPECT_EQ(flaeche::snap_y(0), 200);
  EXPECT_EQ(flaeche::snap_y(16200), 16200);
  EXPECT_EQ(flaeche::gezeigt_y(3500), 12700);
  mouse_area();
  EXPECT_EQ(flaeche::mm_text(-50), "-0.50");
  EXPECT_EQ(flaeche::mm_text(-0.4), "0.00");
}

// Files that must come back byte for byte when nothing was edited.
TEST(TabletModel, ALoadedDrawingIsWrittenBackAsItWasRead) {
  const std::string cases[] = {
      lines({"L", "10", "20", "30", "20", "K", "50.5", "60", "5", "0", "0"}),
      "L\n10\n20\n30\n20\n",                                               // LF line ends
      "L\r\n10\r\n20\r\n30\r\n20",                                         // no line end at the end
      "L\r\n10\r\n20\r\n",                                                 // a record cut short
      lines({"X", "1", "2", "3", "4", "L", "1", "2", "3", "4"}) + "\r\n",  // a stranger and an empty line
      lines({"B", "5", "5", "90", "0", "2", "5", "3", "7", "7"}) +
          "\x1A"
          "junk\r\n",  // Ctrl-Z and after
      lines({"L", "  12.5", "12,5", std::string(300, '7').c_str(), "1e2"}),
      "",
  };
  for (const std::string& bytes : cases) {
    zeichnung::laden_text(bytes);
    EXPECT_EQ(zeichnung::datei_text(), bytes);
  }
}

TEST(TabletModel, RecordsAsTheConvertersReadThem) {
  zeichnung::laden_text(lines({"L", "  12.5", "12,5", "3",  "4 ", "X", "1", "2", "3", "4", "K", "1", "2", "3", "9", "9",
                               "B", "1",      "2",    "90", "0",  "7", "0", "0", "0", "0", "l", "1", "1", "1", "1"}) +
                        "R\r\n1\r\n2");
  ASSERT_EQ(zeichnung::anzahl(), 6u);
  std::vector<zeichnung::Figur> f;
  for (size_t i = 0; i < 6; ++i) f.push_back(zeichnung::figur(i));
  using zeichnung::Art;
  EXPECT_EQ(f[0].art, Art::kLinie);
  EXPECT_EQ(f[0].n[0], 12.5);
  EXPECT_EQ(f[0].n[1], 0);  // a comma is no decimal mark
  EXPECT_EQ(f[0].n[3], 0);  // nor may a blank follow
  EXPECT_EQ(f[1].art, Art::kAndere);
  EXPECT_EQ(f[2].art, Art::kKreis);
  EXPECT_EQ(f[2].n[2], 3);
  EXPECT_EQ(f[3].art, Art::kBogen);
  EXPECT_EQ(f[3].r, 7);
  EXPECT_EQ(f[4].art, Art::kAndere);  // a small l is no line
  EXPECT_EQ(f[5].art, Art::kRechteck);
  EXPECT_EQ(zeichnung::satz(5).missing, 2);
}

// The program reads a drawing file a piece of 64 KB at a time: wherever a
// piece ends (within a letter line, a number, between the CR and the LF of
// a line end, after a lone CR), the records are those of the whole text
// read at once, and the file is written back as it was. Records of the
// program's own form (kept as their numbers) are mixed with others (kept
// as their text): other line ends, other decimals, a blank, a -0.
TEST(TabletModel, ADrawingReadPieceByPieceIsTheOneReadWhole) {
  mouse_area();
  const std::string own = zeichnung::linie({150, 200}, {300, 400}) +
                          zeichnung::bogen({5000, 5000}, {6000, 5000}, {5000, 4000}) +
                          zeichnung::kreis({1000, 1000}, {1250, 1000}) + zeichnung::rechteck({1, 2}, {3, 4});
  const std::string others = "L\n1.5\n2\n3\n4\nK\r1.25\r2\r3\r0\r0\rR\r\n  12.5\r\n1e2\r\n-0\r\n7.125\r\n" +
                             lines({"B", "1", "2", "90", "0", "7", "0", "0", "0", "0", "l", "1", "1", "1", "1"});
  zevtest::TempDir dir;
  zevtest::InDir in_dir(dir.path());
  ASSERT_TRUE(in_dir.ok());
  struct Held {
    std::vector<zeichnung::Figur> f;
    std::vector<int> missing;
  };
  auto held = [] {
    Held h;
    for (size_t i = 0; i < zeichnung::anzahl(); ++i) {
      h.f.push_back(zeichnung::figur(i));
      h.missing.push_back(zeichnung::satz(i).missing + 10 * zeichnung::satz(i).open_end);
    }
    return h;
  };
  const std::string ends[] = {"", "L\r\n1\r\n2", "K\r\n1\r\n2\r\n3\r", "\x1A" + std::string(70000, 'z')};
  for (int shift = 0; shift < 300; ++shift) {
    // An ignored record with a long line first, so that the first piece
    // ends shift + 1 bytes into the records that follow it.
    std::string bytes = "X\r\n" + std::string(65536 - 1 - shift - 14, 'x') + "\r\n1\r\n2\r\n3\r\n";
    while (bytes.size() < 65536 + 400) bytes += own + others;
    bytes += ends[shift % 4];
    zevtest::write_file(dir.path() + "/PLAN.ZEV", bytes);
    SCOPED_TRACE(shift);
    zeichnung::laden_text(bytes);
    const Held whole = held();
    ASSERT_EQ(zeichnung::laden("PLAN.ZEV"), 0);
    const Held pieces = held();
    ASSERT_EQ(pieces.f.size(), whole.f.size());
    for (size_t i = 0; i < whole.f.size(); ++i) {
      const zeichnung::Figur &a = pieces.f[i], &b = whole.f[i];
      ASSERT_TRUE(a.art == b.art && !std::memcmp(a.n, b.n, sizeof a.n) && !std::memcmp(&a.r, &b.r, sizeof a.r))
          << "record " << i;
      ASSERT_EQ(pieces.missing[i], whole.missing[i]) << "record " << i;
    }
    ASSERT_TRUE(zeichnung::datei_text() == bytes);
  }
  // A line longer than a piece is one line.
  const std::string lang = "L\r\n" + std::string(70000, ' ') + "5\r\n1\r\n2\r\n3\r\n";
  zevtest::write_file(dir.path() + "/PLAN.ZEV", lang);
  ASSERT_EQ(zeichnung::laden("PLAN.ZEV"), 0);
  ASSERT_EQ(zeichnung::anzahl(), 1u);
  EXPECT_EQ(zeichnung::figur(0).n[0], 0);  // beyond 255 characters the line is cut
  EXPECT_TRUE(zeichnung::datei_text() == lang);
}

// A record is kept as its numbers, and written from them, only where they
// give it byte for byte: every other form of a number keeps its text, and
// its value is the converters' value to the bit (-0 stays -0).
TEST(TabletModel, NumbersNearTheProgramsOwnFormKeepTheirValueAndText) {
  const char* values[] = {"1.00",        "-1.00",        "0.00",         "-0.00",        "-0",
                          "0",           "00.50",        "1.0",          "1.000",        "+1.00",
                          " 1.00",       "1.00 ",        "1,00",         "1.00e0",       "21474836.47",
                          "21474836.48", "-21474836.47", "-21474836.48", "123456789.00", "90",
                          "90.00",       "-90",          "359.99",       "1e300",        "",
                          "12.3456789",  "0.10",         ".50"};
  for (const char* v : values) {
    for (int at = 0; at < 5; ++at) {
      // The value as every number of a line, and as each number of an arc.
      std::string line = lines({"L", "1.00", "2.00", "3.00", "4.00"});
      std::vector<std::string> arc = {"B", "10.00", "20.00", "30", "40.50", "5.00", "14.33", "17.50", "0", "0"};
      arc[1 + at] = v;
      const size_t p = line.find(std::to_string(at % 4 + 1) + ".00");
      line.replace(p, 4, v);
      const std::string bytes = line + zevtest::crlf(arc);
      SCOPED_TRACE(std::string("'") + v + "' as number " + std::to_string(at + 1));
      zeichnung::laden_text(bytes);
      ASSERT_EQ(zeichnung::anzahl(), 2u);
      const double want = zev_graph::drawing_value(v);
      const zeichnung::Figur l = zeichnung::figur(0), b = zeichnung::figur(1);
      const double got_l = l.n[at % 4], got_b = at < 4 ? b.n[at] : b.r;
      EXPECT_EQ(std::memcmp(&got_l, &want, sizeof want), 0) << got_l << " against " << want;
      EXPECT_EQ(std::memcmp(&got_b, &want, sizeof want), 0) << got_b << " against " << want;
      EXPECT_TRUE(zeichnung::datei_text() == bytes);
    }
  }
}

// A record whose last line ends in a lone CR, and one after the next whose
// letter line is empty: with the record between them deleted, the file
// written must not join the CR and the LF into one line end.
TEST(TabletModel, ADeletedRecordLeavesItsNeighboursApart) {
  const std::string a = "R\r\n1\r\n2\r\n3\r\n4\r", b = lines({"L", "1", "2", "3", "4"}), c = "\n5\n6\n7\n8\n";
  zeichnung::laden_text(a + b + c + lines({"K", "1", "2", "3", "0", "0"}));
  ASSERT_EQ(zeichnung::anzahl(), 4u);
  verlauf::leeren();
  verlauf::beginnen();
  verlauf::loeschen(1);
  verlauf::abschliessen();
  EXPECT_EQ(zeichnung::datei_text(), a + "\n" + c + lines({"K", "1", "2", "3", "0", "0"}));
  zeichnung::laden_text(zeichnung::datei_text());
  ASSERT_EQ(zeichnung::anzahl(), 3u);
  EXPECT_EQ(zeichnung::figur(0).art, zeichnung::Art::kRechteck);
  EXPECT_EQ(zeichnung::figur(1).art, zeichnung::Art::kAndere);
  EXPECT_EQ(zeichnung::figur(2).art, zeichnung::Art::kKreis);
}

TEST(TabletModel, NewRecordsAfterACutShortOneKeepTheirPlaces) {
  mouse_area();
  zeichnung::laden_text("L\r\n10\r\n20");
  ASSERT_TRUE(zeichnung::anfuegen(zeichnung::linie({0, 0}, {100, 100})));
  EXPECT_EQ(zeichnung::datei_text(), "L\r\n10\r\n20\r\n0\r\n0\r\n" + lines({"L", "0.00", "0.00", "1.00", "1.00"}));
  // Read again, the file holds the same two records.
  zeichnung::laden_text(zeichnung::datei_text());
  ASSERT_EQ(zeichnung::anzahl(), 2u);
  EXPECT_EQ(zeichnung::figur(1).n[2], 1.0);

  // New records go before a Ctrl-Z, where the readers still see them.
  zeichnung::laden_text(lines({"R", "1", "2", "3", "4"}) + "\x1A");
  zeichnung::anfuegen(zeichnung::linie({0, 0}, {100, 100}));
  EXPECT_EQ(zeichnung::datei_text(), lines({"R", "1", "2", "3", "4", "L", "0.00", "0.00", "1.00", "1.00"}) + "\x1A");
}

TEST(TabletModel, TheNameSpeichInfCarries) {
  struct Case {
    const char* typed;
    const char* opened;
    const char* want;
  } cases[] = {
      {"HAUS", "D:\\PLAENE\\HAUS.ZEV", "D:\\PLAENE\\HAUS"},  // the name kept: its folder with it
      {"haus", "D:\\PLAENE\\HAUS.ZEV", "D:\\PLAENE\\haus"},  // the same DOS name
      {"VILLA", "D:\\PLAENE\\HAUS.ZEV", "VILLA"},            // a new name stays bare
      {"C:\\ALT\\HAUS", "D:\\PLAENE\\HAUS.ZEV", "C:\\ALT\\HAUS"},
      {"HAUS", "C:\\HAUS.ZEV", "C:\\HAUS"},
      {"HAUS", "", "HAUS"},  // a new drawing
      {"", "", ""},
      {"", "D:\\PLAENE\\HAUS.ZEV", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(namen::speich_zeile(c.typed, c.opened), c.want) << c.typed << " " << c.opened;
  EXPECT_EQ(namen::name_teil("D:\\PLAENE\\HAUS.ZEV"), "HAUS");
  EXPECT_EQ(namen::name_teil("A:ALT"), "ALT");
  EXPECT_EQ(namen::name_teil("C:\\X.Y\\PLAN"), "PLAN");
}

// The name question takes what the save dialog takes for every format: a
// DOS name of the file-name characters (the extension is replaced by the
// format's), with a folder in front or not. "?" tells the launcher that
// nothing was saved: no drawing is called so.
TEST(TabletModel, TheNamesTheQuestionTakes) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"", true},  // no name: the save dialog offers the folder's files
      {"HAUS", true},
      {"haus", true},
      {"GARTEN12", true},
      {"H\x84USER", true},  // CP437 letters: ä
      {"$!#%&()-", true},
      {"{_}~", true},
      {"HAUS.ZEV", true},
      {"HAUS.", true},
      {"C:\\ALT\\HAUS", true},
      {"C:HAUS", true},
      {"\\PLAENE\\HAUS", true},
      {"..\\HAUS", true},
      {"D:\\PLAENE\\ALT.1\\HAUS", true},
      {"?", false},
      {"??", false},
      {" ?", false},
      {"Mein Haus Nr 1", false},  // blanks
      {"GARTENHAUS", false},      // more than 8
      {"HAUS.ZEVX", false},       // more than 3 after the point
      {"A.B.C", false},
      {".ZEV", false},
      {"HAUS*", false},
      {"C:\\ALT\\", false},  // no name
      {"C:\\ALT GUT\\HAUS", false},
      {"C:\\LANGEORDNER\\HAUS", false},
      {"C:\\\\HAUS", false},  // an empty folder name
      {"AB:HAUS", false},
      {"1:HAUS", false},
      {"HAUS\xE9", false},  // é is no file-name letter
  };
  for (const auto& c : cases) EXPECT_EQ(namen::erlaubt(c.name), c.ok) << c.name;
}

// Figures far off the area or far larger than it cost no more than the area
// and give only pixels on it.
TEST(TabletModel, FiguresAreClippedToTheArea) {
  mouse_area();
  struct Case {
    const char* what;
    double cx, cy, rx, ry;
    bool arc;
    double a1, a2;
    bool visible;
  } cases[] = {
      {"a circle on the area", 320, 224, 50, 50, false, 0, 0, true},
      {"a huge circle through the area", -1e7, 224, 1e7 + 300, 1e7 + 300, false, 0, 0, true},
      {"a circle around the whole area", 320, 224, 5000, 5000, false, 0, 0, false},
      {"a circle far away", 1e9, 1e9, 10, 10, false, 0, 0, false},
      {"the upper right quarter", 320, 224, 100, 100, true, 0, 90, true},
  };
  for (const Case& c : cases) {
    std::vector<figur::Pixel> px;
    figur::ellipse_pixel(c.cx, c.cy, c.rx, c.ry, c.arc, c.a1, c.a2, px);
    EXPECT_EQ(!px.empty(), c.visible) << c.what;
    EXPECT_LT(px.size(), 4u * (640 + 448)) << c.what;
    for (const auto& p : px) {
      ASSERT_TRUE(p.x >= 0 && p.x < 640 && p.y >= 11 && p.y <= 437) << c.what;
      if (c.arc) {
        ASSERT_TRUE(p.x >= 318 && p.y <= 226) << c.what << " " << p.x << "," << p.y;
      }
    }
  }
  // An arc of a huge circle: only its part below the centre, a flat curve
  // across the area near row 200.
  std::vector<figur::Pixel> arc;
  figur::ellipse_pixel(320, -1e5, 1e5 + 200, 1e5 + 200, true, 260, 280, arc);
  ASSERT_GT(arc.size(), 600u);
  EXPECT_LT(arc.size(), 4u * (640 + 448));
  for (const auto& p : arc) ASSERT_TRUE(p.y >= 195 && p.y <= 200) << p.x << "," << p.y;
  figur::ellipse_pixel(320, -1e5, 1e5 + 200, 1e5 + 200, true, 80, 100, arc = {});
  EXPECT_TRUE(arc.empty()) << "the upper part lies far above the area";

  std::vector<figur::Pixel> px;
  // Clipped to the rows that show the area, 11 to 437.
  figur::linie_pixel(-1000, -1000, 2000, 2000, px);
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(px.front().x, 11);
  EXPECT_EQ(px.back().y, 437);
  for (const auto& p : px) ASSERT_TRUE(p.x >= 0 && p.x < 640 && p.y >= 11 && p.y <= 437);
}

}  // namespace

namespace {

using einpassung::Affin;
using einpassung::Passpunkt;

einpassung::Punkt ep(double x, double y) { return {x, y}; }

// A turned, scaled, shifted scan (and one stretched unevenly) found again
// from its reference points.
TEST(TabletModel, ReferencePointsGiveTheImagesMap) {
  const double a = 1.5 * M_PI / 180, k = 0.127;
  const Affin wahr{k * std::cos(a), -k * std::sin(a), 6, k * std::sin(a), k * std::cos(a), 4};
  auto pp = [](const Affin& m, double u, double v) { return Passpunkt{ep(u, v), einpassung::anwenden(m, ep(u, v))}; };
  auto nah = [](const Affin& m, const Affin& n) {
    return std::fabs(m.a - n.a) < 1e-9 && std::fabs(m.b - n.b) < 1e-9 && std::fabs(m.c - n.c) < 1e-6 &&
           std::fabs(m.d - n.d) < 1e-9 && std::fabs(m.e - n.e) < 1e-9 && std::fabs(m.f - n.f) < 1e-6;
  };
  Affin m;
  ASSERT_TRUE(einpassung::aehnlich(pp(wahr, 100, 100), pp(wahr, 1500, 1000), &m));
  EXPECT_TRUE(nah(m, wahr));

  const Affin schief{0.1275, 0.002, 5, -0.001, 0.1268, 3};
  double rest = 1;
  ASSERT_TRUE(einpassung::affin({pp(schief, 0, 0), pp(schief, 1000, 0), pp(schief, 0, 800)}, &m, &rest));
  EXPECT_TRUE(nah(m, schief));
  EXPECT_LT(rest, 1e-9);
  // A fourth point 0.1 mm off: the fit spreads it, the largest residual
  // tells of it.
  std::vector<Passpunkt> vier = {pp(schief, 0, 0), pp(schief, 1000, 0), pp(schief, 0, 800), pp(schief, 1000, 800)};
  vier[3].ziel.x += 0.1;
  ASSERT_TRUE(einpassung::affin(vier, &m, &rest));
  EXPECT_NEAR(rest, 0.025, 0.001);

  // Points that fit nothing.
  EXPECT_FALSE(einpassung::aehnlich(pp(wahr, 100, 100), pp(wahr, 100.2, 100), &m)) << "one image point";
  EXPECT_FALSE(einpassung::aehnlich({ep(0, 0), ep(5, 5)}, {ep(100, 0), ep(5, 5)}, &m)) << "one target";
  EXPECT_FALSE(einpassung::affin({pp(schief, 0, 0), pp(schief, 500, 500), pp(schief, 1000, 1000)}, &m, &rest))
      << "on a line";
  EXPECT_FALSE(einpassung::affin({pp(schief, 0, 0), pp(schief, 1000, 0)}, &m, &rest)) << "two points";

  // Two points and their distance: the first stays, the scale changes.
  ASSERT_TRUE(einpassung::massstab(wahr, ep(100, 100), ep(1100, 100), 254, &m));
  const einpassung::Punkt p = einpassung::anwenden(m, ep(100, 100)), q = einpassung::anwenden(m, ep(1100, 100));
  const einpassung::Punkt p0 = einpassung::anwenden(wahr, ep(100, 100));
  EXPECT_NEAR(p.x, p0.x, 1e-9);
  EXPECT_NEAR(p.y, p0.y, 1e-9);
  EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), 254, 1e-9);
  EXPECT_FALSE(einpassung::massstab(wahr, ep(100, 100), ep(100, 100), 10, &m));
  EXPECT_FALSE(einpassung::massstab(wahr, ep(100, 100), ep(200, 100), 0, &m));

  Affin inv;
  ASSERT_TRUE(einpassung::umkehren(schief, &inv));
  EXPECT_TRUE(nah(einpassung::verketten(inv, schief), Affin{}));
  EXPECT_FALSE(einpassung::umkehren(Affin{1, 2, 0, 2, 4, 0}, &inv));
}

// The side file: what it holds read back, and every kind of damage refused.
TEST(TabletModel, TheSideFileIsReadAsUntrusted) {
  vorlagedatei::Inhalt in;
  in.bild = "SCANS\\HAUS.PNG";
  in.m[0] = 0.12700025400050801;
  in.m[1] = -1e-5;
  in.m[2] = 6.5;
  in.m[3] = 3.3e-3;
  in.m[4] = 0.127;
  in.m[5] = -4;
  in.zeigen = false;
  const std::string text = vorlagedatei::als_text(in);
  EXPECT_EQ(text.substr(0, 43), "ZEVANORT Vorlage 1\r\nBild=SCANS\\HAUS.PNG\r\nX=");
  vorlagedatei::Inhalt out;
  ASSERT_TRUE(vorlagedatei::aus_text(text, &out));
  EXPECT_EQ(out.bild, in.bild);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(out.m[i], in.m[i]) << i;
  EXPECT_FALSE(out.zeigen);

  const std::string kopf = "ZEVANORT Vorlage 1\r\n", bild = "Bild=A.PNG\r\n", xy = "X=1 0 0\r\nY=0 1 0\r\n";
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"all there", kopf + bild + xy, true},
      {"LF line ends, Zeigen missing, a line of another name",
       "ZEVANORT Vorlage 1\nBild=A.PNG\nX=1 0 0\nY=0 1 0\nNeu=7\n", true},
      {"blanks between the numbers", kopf + bild + "X= 1   0  0 \r\nY=0 1 0\r\n", true},
      {"a Ctrl-Z ends it", kopf + bild + xy + "\x1A garbage \x01", true},
      {"empty", "", false},
      {"another head", "ZEVANORT Vorlage 2\r\n" + bild + xy, false},
      {"no image", kopf + xy, false},
      {"an empty image", kopf + "Bild=\r\n" + xy, false},
      {"two images", kopf + bild + bild + xy, false},
      {"no Y", kopf + bild + "X=1 0 0\r\n", false},
      {"two numbers", kopf + bild + "X=1 0\r\nY=0 1 0\r\n", false},
      {"four numbers", kopf + bild + "X=1 0 0 0\r\nY=0 1 0\r\n", false},
      {"a comma", kopf + bild + "X=1,5 0 0\r\nY=0 1 0\r\n", false},
      {"not a number", kopf + bild + "X=nan 0 0\r\nY=0 1 0\r\n", false},
      {"too large", kopf + bild + "X=1e8 0 0\r\nY=0 1 0\r\n", false},
      {"flat", kopf + bild + "X=1 2 0\r\nY=2 4 0\r\n", false},
      {"all zero", kopf + bild + "X=0 0 0\r\nY=0 0 0\r\n", false},
      {"Zeigen 2", kopf + bild + xy + "Zeigen=2\r\n", false},
      {"a line without =", kopf + bild + xy + "Zeigen\r\n", false},
      {"a control character", kopf + "Bild=A\x07.PNG\r\n" + xy, false},
      {"a line of 300 characters", kopf + "Bild=" + std::string(295, 'A') + "\r\n" + xy, false},
      {"a path of 256 characters", kopf + "Bild=" + std::string(250, 'A') + "\r\n" + xy, true},
      {"beyond 16 KB", kopf + bild + xy + std::string(17000, '\n'), false},
  };
  for (const auto& c : cases) {
    vorlagedatei::Inhalt o;
    EXPECT_EQ(vorlagedatei::aus_text(c.bytes, &o), c.ok) << c.what;
  }
}

// The image as the side file names it: below the drawing's folder
// relative, elsewhere in full, and back.
TEST(TabletModel, TheSideFileNamesItsImageRelativeWherePossible) {
  const struct {
    const char* bild;
    const char* ordner;
    const char* relativ;
  } cases[] = {
      {"D:\\PLAENE\\HAUS.PNG", "D:\\PLAENE", "HAUS.PNG"},
      {"D:\\PLAENE\\SCANS\\HAUS.PNG", "D:\\PLAENE", "SCANS\\HAUS.PNG"},
      {"d:\\plaene\\scans\\haus.png", "D:\\PLAENE", "scans\\haus.png"},
      {"D:\\PLAENE2\\HAUS.PNG", "D:\\PLAENE", "D:\\PLAENE2\\HAUS.PNG"},
      {"D:\\HAUS.PNG", "D:\\PLAENE", "D:\\HAUS.PNG"},
      {"C:\\PLAENE\\HAUS.PNG", "D:\\PLAENE", "C:\\PLAENE\\HAUS.PNG"},
      {"D:\\HAUS.PNG", "D:", "HAUS.PNG"},
  };
  for (const auto& c : cases) {
    const std::string r = vorlagedatei::relativ(c.bild, c.ordner);
    EXPECT_EQ(r, c.relativ) << c.bild;
    std::string back = vorlagedatei::aufloesen(r, c.ordner);
    EXPECT_EQ(back.size(), std::string(c.bild).size()) << back;
  }
  EXPECT_EQ(vorlagedatei::aufloesen("\\SCANS\\A.PNG", "E:\\PLAENE"), "E:\\SCANS\\A.PNG");
  EXPECT_EQ(vorlagedatei::aufloesen("..\\A.PNG", "E:\\PLAENE"), "E:\\PLAENE\\..\\A.PNG");
  EXPECT_EQ(vorlagedatei::name_fuer("D:\\PLAENE\\HAUS.ZEV"), "D:\\PLAENE\\HAUS.VOR");
  EXPECT_EQ(vorlagedatei::name_fuer("D:\\ALT.1\\HAUS"), "D:\\ALT.1\\HAUS.VOR");
  EXPECT_EQ(vorlagedatei::ordner("D:\\PLAENE\\HAUS.ZEV"), "D:\\PLAENE");
  EXPECT_EQ(vorlagedatei::ordner("D:\\HAUS.ZEV"), "D:");
}

}  // namespace
