// The editing model in this process: the history of changes and the rule
// by which records are written, the search grid against a search through
// every record, and the geometry the object snap and the handles use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "programs/tablet/auswahl.h"
#include "programs/tablet/fang.h"
#include "programs/tablet/flaeche.h"
#include "programs/tablet/geometrie.h"
#include "programs/tablet/suchnetz.h"
#include "programs/tablet/verlauf.h"
#include "programs/tablet/zeichnung.h"

namespace {

using zeichnung::Art;
using zeichnung::Figur;

std::string lines(std::initializer_list<const char*> ls) {
  std::string s;
  for (const char* l : ls) s += std::string(l) + "\r\n";
  return s;
}

Figur fig(Art art, double a, double b, double c, double d, double r = 0) {
  Figur f;
  f.art = art;
  f.n[0] = a;
  f.n[1] = b;
  f.n[2] = c;
  f.n[3] = d;
  f.r = r;
  return f;
}

void laden(const std::string& text) {
  flaeche::set_area(640, 448, 240, 160);
  zeichnung::laden_text(text);
  verlauf::leeren();
  auswahl::reset();
  suchnetz::reset();
}

// A loaded record untouched stays byte for byte (and in its place), one
// changed is written with two decimals in its place, one deleted is gone,
// new ones come last; undo takes every step back down to the drawing as
// loaded and no further, redo does them again.
TEST(TabletEditModel, TheRecordsRuleThroughUndoAndRedo) {
  const std::string a = lines({"L", "1", "2", "3.14159", "4"}), b = "X\r\nq\r\nr\r\ns\r\nt\r\n",
                    c = lines({"K", " 50", "50", "10", "9", "9"}), d = "B\n5\n5\n90\n0\n2\n5\n3\n7\n7\n";
  laden(a + b + c + d +
        "\x1A"
        "after");

  verlauf::beginnen();
  verlauf::aendern(0, geometrie::verschoben(zeichnung::figur(0), 0.5, 0));
  EXPECT_TRUE(verlauf::abschliessen());
  verlauf::beginnen();
  verlauf::loeschen(2);
  verlauf::abschliessen();
  verlauf::beginnen();
  EXPECT_EQ(verlauf::hinzu(fig(Art::kRechteck, 10, 10, 20.004, 30)), 4u);
  verlauf::abschliessen();
  verlauf::beginnen();
  verlauf::aendern(3, geometrie::verschoben(zeichnung::figur(3), 0, 1));  // the arc, its angles the other way
  verlauf::abschliessen();
  verlauf::beginnen();  // a step that changes nothing is not kept
  EXPECT_FALSE(verlauf::abschliessen());

  const std::string edited = lines({"L", "1.50", "2.00", "3.64", "4.00"}) + b +
                             lines({"B", "5.00", "6.00", "90", "0", "2.00", "5.00", "4.00", "0", "0"}) +
                             lines({"R", "10.00", "10.00", "20.00", "30.00"}) +
                             "\x1A"
                             "after";
  EXPECT_EQ(zeichnung::datei_text(), edited);
  EXPECT_EQ(zeichnung::vorhanden(), 4u);
  EXPECT_TRUE(verlauf::geaendert());

  int undone = 0;
  while (verlauf::rueckgaengig()) ++undone;
  EXPECT_EQ(undone, 4);
  EXPECT_EQ(zeichnung::datei_text(), a + b + c + d +
                                         "\x1A"
                                         "after");
  EXPECT_FALSE(verlauf::geaendert());
  while (verlauf::wiederholen()) {
  }
  EXPECT_EQ(zeichnung::datei_text(), edited);

  // A new step after two undos forgets them: redo finds nothing, and the
  // record the forgotten step added is not written.
  verlauf::rueckgaengig();
  verlauf::rueckgaengig();
  verlauf::beginnen();
  verlauf::loeschen(0);
  verlauf::abschliessen();
  EXPECT_EQ(verlauf::wiederholen(), nullptr);
  EXPECT_EQ(zeichnung::anzahl(), 4u);
  EXPECT_EQ(zeichnung::datei_text(), b + d +
                                         "\x1A"
                                         "after");
}

// A record cut short by the end of its file is completed when a record
// comes after it, and left as it was when that record goes again.
TEST(TabletEditModel, ACutShortRecordKeepsItsPlace) {
  laden(lines({"R", "1", "2", "3", "4"}) + "L\r\n10\r\n20");
  verlauf::beginnen();
  verlauf::hinzu(fig(Art::kLinie, 0, 0, 1, 1));
  verlauf::abschliessen();
  EXPECT_EQ(zeichnung::datei_text(), lines({"R", "1", "2", "3", "4"}) + "L\r\n10\r\n20\r\n0\r\n0\r\n" +
                                         lines({"L", "0.00", "0.00", "1.00", "1.00"}));
  verlauf::rueckgaengig();
  EXPECT_EQ(zeichnung::datei_text(), lines({"R", "1", "2", "3", "4"}) + "L\r\n10\r\n20");
}

// Steps of the arrow keys join while nothing happens between them.
TEST(TabletEditModel, ArrowStepsJoinIntoOneUndo) {
  laden(lines({"L", "1", "2", "3", "4"}));
  for (int i = 0; i < 3; ++i) {
    verlauf::beginnen(verlauf::kTasten);
    verlauf::aendern(0, geometrie::verschoben(zeichnung::figur(0), 1, 0));
    verlauf::abschliessen();
  }
  EXPECT_EQ(zeichnung::figur(0).n[0], 4);
  auswahl::setzen(0, true);  // the selection changed: a step of its own
  verlauf::beginnen(verlauf::kTasten);
  verlauf::aendern(0, geometrie::verschoben(zeichnung::figur(0), 1, 0));
  verlauf::abschliessen();
  ASSERT_NE(verlauf::rueckgaengig(), nullptr);
  EXPECT_EQ(zeichnung::figur(0).n[0], 4);
  ASSERT_NE(verlauf::rueckgaengig(), nullptr);
  EXPECT_EQ(zeichnung::datei_text(), lines({"L", "1", "2", "3", "4"}));
  EXPECT_EQ(verlauf::rueckgaengig(), nullptr);
}

// The grid finds what a look at every record finds, for figures of every
// size, on the area and beyond it, after edits and after it was built anew.
TEST(TabletEditModel, TheSearchGridFindsWhatEveryRecordWould) {
  std::mt19937 rnd(3);
  std::uniform_real_distribution<double> u(-20, 260), size(0, 1), ang(0, 360);
  auto zufall = [&]() {
    const double s = std::pow(10.0, 3 * size(rnd) - 2);  // 0.01 to 10 mm, now and then far more
    const double k = size(rnd) < 0.05 ? 300 : 1;
    const double x = u(rnd), y = u(rnd) * 0.7;
    switch (rnd() % 4) {
      case 0:
        return fig(Art::kLinie, x, y, x + s * k * (size(rnd) - 0.5), y + s * k * (size(rnd) - 0.5));
      case 1:
        return fig(Art::kRechteck, x, y, x + s * k, y - s);
      case 2:
        return fig(Art::kKreis, x, y, s * k, 0);
      default:
        return fig(Art::kBogen, x, y, ang(rnd), ang(rnd), s * k);
    }
  };
  std::string text;
  for (int i = 0; i < 3000; ++i) text += zeichnung::text(zufall());
  text += "X\r\n1\r\n1\r\n1\r\n1\r\n";
  laden(text);

  auto brute = [](double x, double y, double t) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < zeichnung::anzahl(); ++i) {
      geometrie::Umriss b;
      if (zeichnung::da(i) && geometrie::umriss(zeichnung::figur(i), &b) && x >= b.x1 - t && x <= b.x2 + t &&
          y >= b.y1 - t && y <= b.y2 + t)
        out.push_back(static_cast<uint32_t>(i));
    }
    return out;
  };
  std::vector<uint32_t> got;
  for (int round = 0; round < 4; ++round) {
    for (int q = 0; q < 400; ++q) {
      const double x = u(rnd), y = u(rnd) * 0.7, t = size(rnd) < 0.5 ? 0.5 : 5 * size(rnd);
      suchnetz::nahe(x, y, t, got);
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, brute(x, y, t)) << "round " << round << " at " << x << ", " << y;
    }
    // Edits between the rounds: some moved far, some deleted, some added;
    // the last round after so many that the grid is built anew.
    const int edits = round == 2 ? 2500 : 40;
    verlauf::beginnen();
    for (int i = 0; i < edits; ++i) {
      const size_t nr = rnd() % zeichnung::anzahl();
      if (i % 3 == 0) verlauf::loeschen(nr);
      else if (i % 3 == 1) verlauf::hinzu(zufall());
      else if (zeichnung::da(nr)) verlauf::aendern(nr, zufall());
    }
    verlauf::abschliessen();
    if (round == 1) verlauf::rueckgaengig();
  }
}

// A click takes the figure whose line passes nearest within reach, not the
// one whose box holds the point.
TEST(TabletEditModel, AClickTakesTheNearestLine) {
  laden(lines({"K", "100", "80", "30", "0", "0"}) + lines({"L", "90", "81", "110", "81"}) +
        lines({"R", "60", "60", "140", "100"}) + lines({"B", "100", "80", "0", "90", "40", "140", "80", "0", "0"}));
  const struct {
    double x, y, t;
    long want;
  } cases[] = {
      {100, 80.5, 2, 1},   // the line, inside the circle
      {100, 80, 0.5, -1},  // the centre: no line within reach
      {130.4, 80, 2, 0},   // the circle's ring
      {139, 95, 2, 2},     // the rectangle's side, 1 mm off, beyond the arc's end
      {100, 40, 1, 3},     // the arc at 90 degrees
      {100, 120, 1, -1},   // the arc's circle, but not the arc
  };
  for (const auto& c : cases) EXPECT_EQ(auswahl::treffer({c.x, c.y}, c.t), c.want) << c.x << ", " << c.y;
  std::vector<uint32_t> drin;
  auswahl::im_rahmen({59, 49, 141, 111}, drin);
  EXPECT_EQ(drin, (std::vector<uint32_t>{0, 1, 2}));  // the arc's circle reaches beyond
}

// The points of the object snap, each kind, and the intersections of every
// pair of kinds of figure.
TEST(TabletEditModel, SnapPointsAndIntersections) {
  laden("");
  std::vector<geometrie::Fangpunkt> p;
  geometrie::fangpunkte(fig(Art::kRechteck, 0, 0, 10, 20), p);
  ASSERT_EQ(p.size(), 8u);  // four corners, four sides' midpoints
  EXPECT_EQ(std::count_if(p.begin(), p.end(), [](auto& q) { return q.art == geometrie::Fang::kEndpunkt; }), 4);
  p.clear();
  geometrie::fangpunkte(fig(Art::kBogen, 0, 0, 90, 0, 10), p);  // the arc from 0 to 90 degrees
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].art, geometrie::Fang::kZentrum);
  EXPECT_NEAR(p[3].p.x, 7.0711, 1e-4);
  EXPECT_NEAR(p[3].p.y, -7.0711, 1e-4);

  const struct {
    const char* what;
    Figur a, b;
    std::vector<geometrie::P> want;
  } cases[] = {
      {"two lines", fig(Art::kLinie, 0, 0, 10, 10), fig(Art::kLinie, 0, 10, 10, 0), {{5, 5}}},
      {"lines that would meet beyond their ends", fig(Art::kLinie, 0, 0, 4, 4), fig(Art::kLinie, 0, 10, 10, 0), {}},
      {"parallel lines", fig(Art::kLinie, 0, 0, 10, 0), fig(Art::kLinie, 0, 1, 10, 1), {}},
      {"a line through a rectangle",
       fig(Art::kLinie, -5, 5, 15, 5),
       fig(Art::kRechteck, 0, 0, 10, 10),
       {{10, 5}, {0, 5}}},
      {"a line through a circle", fig(Art::kLinie, -20, 0, 20, 0), fig(Art::kKreis, 0, 0, 5, 0), {{-5, 0}, {5, 0}}},
      {"a line through an arc of 0 to 90 degrees",
       fig(Art::kLinie, -20, -3, 20, -3),
       fig(Art::kBogen, 0, 0, 0, 90, 5),
       {{4, -3}}},
      {"two circles", fig(Art::kKreis, 0, 0, 5, 0), fig(Art::kKreis, 8, 0, 5, 0), {{4, 3}, {4, -3}}},
      {"a circle and an arc", fig(Art::kKreis, 0, 0, 5, 0), fig(Art::kBogen, 8, 0, 90, 180, 5), {{4, -3}}},
      {"circles apart", fig(Art::kKreis, 0, 0, 5, 0), fig(Art::kKreis, 20, 0, 5, 0), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<geometrie::P> got;
    geometrie::schnitte(c.a, c.b, got);
    ASSERT_EQ(got.size(), c.want.size());
    for (const auto& w : c.want) {
      EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                              [&](const geometrie::P& g) { return std::hypot(g.x - w.x, g.y - w.y) < 1e-9; }))
          << w.x << ", " << w.y;
    }
  }

  // The search: the nearest within reach, an end point before an
  // intersection as near, records left out.
  laden(lines({"L", "0", "0", "10", "10"}) + lines({"L", "0", "10", "10", "0"}) + lines({"L", "10", "10", "20", "10"}));
  fang::Treffer t = fang::suchen({5.2, 5.1}, 0.5);
  ASSERT_TRUE(t.gefunden);
  EXPECT_EQ(t.art, geometrie::Fang::kMitte);  // each line's midpoint is the crossing too
  t = fang::suchen({10.1, 9.9}, 0.5);
  ASSERT_TRUE(t.gefunden);
  EXPECT_EQ(t.art, geometrie::Fang::kEndpunkt);
  EXPECT_EQ(t.p.x, 10);
  EXPECT_FALSE(fang::suchen({7, 3.5}, 0.5).gefunden);
  t = fang::suchen({15.1, 10}, 0.5, [](size_t nr) { return nr == 2; });
  EXPECT_FALSE(t.gefunden);
}

// Handles: the opposite corner or end stays, a radius handle changes the
// radius, an arc's end its angle; none may leave a figure of no extent.
TEST(TabletEditModel, Handles) {
  const struct {
    const char* what;
    Figur f;
    int nr;
    geometrie::P z;
    bool ok;
    Figur want;
  } cases[] = {
      {"a line's start", fig(Art::kLinie, 0, 0, 10, 0), 0, {5, 5}, true, fig(Art::kLinie, 5, 5, 10, 0)},
      {"a line's end onto its start", fig(Art::kLinie, 0, 0, 10, 0), 1, {0, 0}, false, {}},
      {"a rectangle's corner x2 y1",
       fig(Art::kRechteck, 0, 0, 10, 20),
       1,
       {15, -5},
       true,
       fig(Art::kRechteck, 0, -5, 15, 20)},
      {"a rectangle's corner x1 y2",
       fig(Art::kRechteck, 0, 0, 10, 20),
       3,
       {2, 25},
       true,
       fig(Art::kRechteck, 2, 0, 10, 25)},
      {"a circle's centre", fig(Art::kKreis, 0, 0, 5, 0), 0, {3, 4}, true, fig(Art::kKreis, 3, 4, 5, 0)},
      {"a circle's radius", fig(Art::kKreis, 0, 0, 5, 0), 1, {3, 4}, true, fig(Art::kKreis, 0, 0, 5, 0)},
      {"a circle's radius onto its centre", fig(Art::kKreis, 0, 0, 5, 0), 1, {0, 0}, false, {}},
      // An arc whose angles run the other way: its start is the smaller.
      {"an arc's start", fig(Art::kBogen, 0, 0, 90, 0, 5), 1, {1, -1}, true, fig(Art::kBogen, 0, 0, 45, 90, 5)},
      {"an arc's end past 360",
       fig(Art::kBogen, 0, 0, 300, 330, 5),
       2,
       {1, -1},
       true,
       fig(Art::kBogen, 0, 0, 300, 405, 5)},
      {"an arc's end onto its start", fig(Art::kBogen, 0, 0, 0, 90, 5), 2, {5, 0}, false, {}},
      {"an arc's radius", fig(Art::kBogen, 0, 0, 0, 90, 5), 3, {6, 8}, true, fig(Art::kBogen, 0, 0, 0, 90, 10)},
  };
  for (const auto& c : cases) {
    Figur got;
    ASSERT_EQ(geometrie::griff_setzen(c.f, c.nr, c.z, &got), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(got.art, c.want.art) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got.n[i], c.want.n[i], 1e-9) << c.what << " " << i;
    EXPECT_NEAR(got.r, c.want.r, 1e-9) << c.what;
  }
}

}  // namespace
