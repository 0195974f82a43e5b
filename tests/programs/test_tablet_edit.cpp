// Editing in the tracing program, as scripted headless runs: choosing
// figures by a click and by a frame, deleting, moving by keys and by a drag,
// copying, changing one point by its handle, undo and redo of each; the
// object snap to each kind of point, ortho, points typed, measuring; and
// the records written, compared exactly: an untouched record byte for
// byte, a changed one with two decimals in its place, a deleted one gone.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/progtest.h"
#include "support/tablet.h"
#include "ui/uitest.h"

namespace {

using zevtest::crlf;
using zevtest::TempDir;
using zevtest::script::then;
using zevtest::script::then_type;
using namespace zevtest::tablet;

// The drawing the runs open, in the mouse's mapping (8/3 pixels a
// millimetre, the area's top 10.67 pixels down): its numbers written as a
// user's other program may have written them, so that a record written
// back from its text shows.
//   L1 (30, 30)-(60, 30): pixels (80, 90.7)-(160, 90.7)
//   R  (100, 20)-(140, 50): pixels (266.7, 64)-(373.3, 144)
//   K  centre (60, 100), r 20: centre (160, 277.3), r 53.3
//   B  centre (180, 110), r 25, 0 to 90 degrees: centre (480, 304)
//   L2 (80, 40)-(160, 40), across R's sides at (100, 40) and (140, 40)
const std::string kL1 = "L\r\n30\r\n30\r\n60\r\n30\r\n";
const std::string kR = "R\r\n100.0\r\n 20\r\n140\r\n50\r\n";
const std::string kK = "K\r\n60\r\n100\r\n20\r\n0\r\n0\r\n";
const std::string kB = "B\r\n180\r\n110\r\n0\r\n90\r\n25\r\n205\r\n110\r\n0\r\n0\r\n";
const std::string kL2 = "L\r\n80\r\n40\r\n160\r\n40\r\n";
const std::string kPlan = kL1 + kR + kK + kB + kL2;

// Ends a run: Ende, and "Ja" when it asks.
const std::string kEnde = "key e\nwait 100\nkey j\n";
const std::string kUndo = "key Backspace\n";
const std::string kRedo = "type \x19\n";  // Ctrl-Y

struct Plan {
  TempDir drawings;
  TempDir dir;
  std::map<std::string, std::string> env;
  explicit Plan(const std::string& drawing = kPlan) : env(zevtest::headless_env(dir.file("s.txt"), "C=/")) {
    drawings.write("PLAN.ZEV", drawing);
    prepare(dir, drawings.file("PLAN.ZEV"));
  }
  zevtest::RunResult run(const std::string& script) {
    dir.write("s.txt", "wait 100\n" + script);
    return zevtest::run({dir.file("tablet")}, dir.path(), "", env);
  }
  std::string zev() const { return dir.read("zev.tmp"); }
  std::string golden(const std::string& shot, const std::string& name) const {
    return uitest::compare_golden(dir.file(shot), "programs", name);
  }
};

struct Case {
  const char* what;
  std::string script;
  std::string records;
  std::string bells = "";
  std::string undone = kPlan;  // after one undo
};

// A run of the plan: the script, then Ende; the records it leaves, and the
// bells it rang unless bells is null.
void expect_run(const std::string& script, const std::string& records, const std::string* bells) {
  Plan r;
  auto res = r.run(script + kEnde);
  ASSERT_EQ(res.exit_code, 0) << res.err;
  EXPECT_EQ(r.zev(), records);
  if (bells) {
    EXPECT_EQ(res.out, *bells);
  }
}

// Each case run once; its bells compared or not.
enum class Bells { kCompared, kIgnored };
void each_once(const std::vector<Case>& cases, Bells bells = Bells::kCompared) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_run(c.script, c.records, bells == Bells::kCompared ? &c.bells : nullptr);
  }
}

// Each case run as it is, then undone (the drawing as loaded, unless the
// case made two steps), then undone and done again (the same records).
void each_with_undo_and_redo(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (int how = 0; how < 3; ++how) {
      SCOPED_TRACE(std::string(c.what) + (how == 0 ? "" : how == 1 ? ", undone" : ", undone and redone"));
      const std::string more = how == 0 ? "" : how == 1 ? kUndo : kUndo + kRedo;
      expect_run(c.script + more, how == 1 ? c.undone : c.records, how == 0 ? &c.bells : nullptr);
    }
  }
}

// Two large texts alike byte for byte; else where they first differ.
void expect_same_bytes(const std::string& got, const std::string& want) {
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the first difference at byte "
                           << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
}

TEST(TabletEdit, ChoosingAndDeleting) {
  each_with_undo_and_redo({
      {"a click on a line, Del", "key a\nclick 120 91\nkey Del\n", kR + kK + kB + kL2},
      // The frame runs from empty space around R alone (L2 reaches beyond).
      {"a frame around the rectangle, Del", "key a\nmove 250 55\npress left\nmove 390 150\nrelease\nkey Del\n",
       kL1 + kK + kB + kL2},
      // A zoom during the drag keeps the frame where it was begun.
      {"a frame across a zoom", "key a\nmove 250 55\npress left\nmove 390 150\nwheel 2\nrelease\nkey Del\n",
       kL1 + kK + kB + kL2},
      {"Shift adds the rectangle", "key a\nclick 120 91\nhold shift\nclick 266 100\nhold none\nkey Del\n",
       kK + kB + kL2},
      // Where two figures are near, the nearer one is taken: L2 is 2 pixels
      // from (300, 119), R's left side 33.
      {"the nearest figure wins", "key a\nclick 300 119\nkey Del\n", kL1 + kR + kK + kB},
      {"the arc by its ring", "key a\nclick 527 257\nkey Del\n", kL1 + kR + kK + kL2},
  });
  // Nothing chosen: Del rings, and nothing changed (Ende leaves at once).
  for (const char* script : {"key a\nclick 120 91\nkey Esc\nkey Del\n", "key a\nclick 120 91\nclick 600 420\nkey Del\n",
                             "key a\nclick 120 91\nkey r\nkey Del\n"}) {
    SCOPED_TRACE(script);
    Plan r;
    auto res = r.run(std::string(script) + "key e\n");
    ASSERT_EQ(res.exit_code, 0) << res.err;
    EXPECT_EQ(r.zev(), kPlan);
    EXPECT_EQ(res.out, "\a");
  }
}

TEST(TabletEdit, MovingAndCopying) {
  // An arrow key moves by a pixel (0.375 mm, written 0.38), or by a grid
  // step of 5 mm while the grid is on; up is towards smaller y.
  const std::string moved_by_keys = crlf({"L", "30.76", "29.62", "60.76", "29.62"});
  each_with_undo_and_redo({
      {"by the arrow keys", "key a\nclick 120 91\nkey Right\nkey Right\nkey Up\n", moved_by_keys + kR + kK + kB + kL2},
      {"by grid steps", "key g\nkey a\nclick 120 91\nkey Left\nkey Down\n",
       crlf({"L", "25.00", "35.00", "55.00", "35.00"}) + kR + kK + kB + kL2},
      // 40 pixels right and down are 15 mm.
      {"by a drag", "key a\nmove 120 91\npress left\nmove 140 111\nmove 160 131\nrelease\n",
       crlf({"L", "45.00", "45.00", "75.00", "45.00"}) + kR + kK + kB + kL2},
      {"a circle by a drag of its ring", "key a\nmove 213 277\npress left\nmove 253 277\nrelease\n",
       kL1 + kR + crlf({"K", "75.00", "100.00", "20.00", "0", "0"}) + kB + kL2},
      // The copy's lower left corner, (30, 30), goes to the pointer's point.
      {"Ctrl-C, Ctrl-V at the pointer", "key a\nclick 120 91\nkey CtrlC\nmove 400 300\ntype \x16\n",
       kPlan + crlf({"L", "150.00", "108.50", "180.00", "108.50"})},
      {"a drag with Ctrl held", "key a\nmove 120 91\nhold ctrl\npress left\nmove 120 131\nrelease\nhold none\n",
       kPlan + crlf({"L", "30.00", "45.00", "60.00", "45.00"})},
      // The copies are chosen: the arrow keys move them, not the line; the
      // move is a step of its own.
      {"pasted, then moved by a key", "key a\nclick 120 91\nkey CtrlC\nmove 400 300\ntype \x16\nkey Down\n",
       kPlan + crlf({"L", "150.00", "108.88", "180.00", "108.88"}), "",
       kPlan + crlf({"L", "150.00", "108.50", "180.00", "108.50"})},
  });
  // The arrow keys' steps on the same figures are one undo; another figure
  // chosen between them makes a step of its own.
  expect_run("key a\nclick 120 91\nkey Right\nkey Right\nkey Up\nclick 266 100\nkey Right\n" + kUndo,
             moved_by_keys + kR + kK + kB + kL2, nullptr);
  expect_run("key a\nclick 120 91\nkey Right\nkey Right\nkey Up\n" + kUndo, kPlan, nullptr);

  // The window closed during a drag asks (a line was traced); answered
  // "Nein", the drag is over without a change, and Del takes the line.
  const std::string no_bell;
  expect_run(
      "click 100 300\nclick 200 300\nkey Esc\nkey a\nmove 150 300\npress left\nmove 170 320\nclose\n"
      "wait 100\nkey Enter\nwait 100\nrelease\nkey Del\n",
      kPlan, &no_bell);
}

TEST(TabletEdit, ChangingOnePointByItsHandle) {
  each_with_undo_and_redo({
      // L1's end at (160, 90.7) to (200, 130): (75, 44.75); its start stays.
      {"a line's end point", "key a\nclick 120 91\nmove 160 91\npress left\nmove 200 130\nrelease\n",
       crlf({"L", "30.00", "30.00", "75.00", "44.75"}) + kR + kK + kB + kL2},
      // R's corner x2 y2 at (373.3, 144) to (400, 160); the opposite stays.
      {"a rectangle's corner", "key a\nclick 266 100\nmove 373 144\npress left\nmove 400 160\nrelease\n",
       kL1 + crlf({"R", "100.00", "20.00", "150.00", "56.00"}) + kK + kB + kL2},
      {"a circle's radius", "key a\nclick 213 277\nmove 213 277\npress left\nmove 240 277\nrelease\n",
       kL1 + kR + crlf({"K", "60.00", "100.00", "30.00", "0", "0"}) + kB + kL2},
      {"a circle's centre", "key a\nclick 213 277\nmove 160 277\npress left\nmove 160 317\nrelease\n",
       kL1 + kR + crlf({"K", "60.00", "114.88", "20.00", "0", "0"}) + kB + kL2},
      // The arc's end at 90 degrees, (480, 237.3), to 180 degrees; its start
      // point follows from the start angle.
      {"an arc's end point", "key a\nclick 527 257\nmove 480 237\npress left\nmove 413 304\nrelease\n",
       kL1 + kR + kK + crlf({"B", "180.00", "110.00", "0", "180", "25.00", "205.00", "110.00", "0", "0"}) + kL2},
      {"an arc's radius", "key a\nclick 527 257\nmove 527 257\npress left\nmove 541 243\nrelease\n",
       kL1 + kR + kK + crlf({"B", "180.00", "110.00", "0", "90", "32.35", "212.35", "110.00", "0", "0"}) + kL2},
  });
  // A radius handle dragged onto the centre (the grid takes it there
  // exactly) would leave no circle: nothing changes.
  Plan r;
  auto res = r.run("key g\nkey a\nclick 213 277\nmove 213 277\npress left\nmove 160 277\nrelease\nkey e\n");
  ASSERT_EQ(res.exit_code, 0) << res.err;
  EXPECT_EQ(r.zev(), kPlan);
}

// Redo after undo of a traced line, a new figure after an undo (the redo is
// gone then), and undo down to the drawing as loaded, not below it.
TEST(TabletEdit, UndoAndRedoOfTracing) {
  const std::string a = crlf({"L", "37.50", "108.50", "75.00", "108.50"});
  const std::string b = crlf({"L", "75.00", "108.50", "75.00", "71.00"});
  const std::string chain = "click 100 300\nclick 200 300\nclick 200 200\n";
  const std::vector<Case> cases = {
      {"two undone, one redone, the chain goes on from it", chain + kUndo + kUndo + kRedo + "click 300 200\nkey Esc\n",
       kPlan + a + crlf({"L", "75.00", "108.50", "112.50", "71.00"}), ""},
      {"undone, then a new line: nothing to redo",
       chain + kUndo + "key Esc\nclick 100 100\nclick 120 100\nkey Esc\n" + kRedo,
       kPlan + a + crlf({"L", "37.50", "33.50", "45.00", "33.50"}), "\a"},
      {"undo stops at the loaded drawing", chain + "key Esc\n" + kUndo + kUndo + kUndo + kRedo + kRedo + kRedo,
       kPlan + a + b, "\a\a"},
  };
  each_once(cases);
}

// The object snap ("O") takes a line's start to a point of a figure within
// 5 pixels; the line ends on the empty lower right, (225, 153.5).
TEST(TabletEdit, ObjectSnapToEachKindOfPoint) {
  const std::string ende = "click 600 420\nkey Esc\n";
  auto line = [](const char* x, const char* y) { return crlf({"L", x, y, "225.00", "153.50"}); };
  const std::vector<Case> cases = {
      {"an end point", "key o\nclick 163 93\n" + ende, kPlan + line("60.00", "30.00")},
      {"a midpoint", "key o\nclick 122 92\n" + ende, kPlan + line("45.00", "30.00")},
      {"a corner", "key o\nclick 268 66\n" + ende, kPlan + line("100.00", "20.00")},
      {"a side's midpoint", "key o\nclick 372 102\n" + ende, kPlan + line("140.00", "35.00")},
      {"a centre", "key o\nclick 162 279\n" + ende, kPlan + line("60.00", "100.00")},
      {"an arc's end point", "key o\nclick 548 302\n" + ende, kPlan + line("205.00", "110.00")},
      {"an arc's midpoint", "key o\nclick 528 258\n" + ende, kPlan + line("197.68", "92.32")},
      {"the intersection of a line and a side", "key o\nclick 269 119\n" + ende, kPlan + line("100.00", "40.00")},
      // With the grid on too: the figure's point where one is within reach,
      // the grid elsewhere.
      {"object snap before the grid", "key g\nkey o\nclick 528 258\n" + ende,
       kPlan + crlf({"L", "197.68", "92.32", "225.00", "155.00"})},
      {"off, no snap", "key o\nkey o\nclick 163 93\n" + ende, kPlan + line("61.13", "30.87")},
      // The button in the bar switches it as "O" does.
      {"by the bar's button", "click 226 456\nwait 100\nclick 163 93\n" + ende, kPlan + line("60.00", "30.00")},
      // A drag snaps where it goes, leaving out what it drags: a handle onto
      // R's corner; a line grabbed at its end point (snapped there) and
      // dropped onto the corner, which moves it by exactly (40, -10) mm.
      {"a handle onto a corner",
       "key o\nkey a\nclick 120 91\nmove 160 91\npress left\nmove 260 70\nmove 267 65\n"
       "release\n",
       crlf({"L", "30.00", "30.00", "100.00", "20.00"}) + kR + kK + kB + kL2},
      {"a line's end point onto a corner",
       "key o\nkey a\nmove 160 91\npress left\nmove 260 70\nmove 267 65\n"
       "release\n",
       crlf({"L", "70.00", "20.00", "100.00", "20.00"}) + kR + kK + kB + kL2},
      {"a line's start onto another's",
       "key o\nkey a\nmove 81 91\npress left\nmove 120 200\nmove 211 119\n"
       "release\n",
       crlf({"L", "80.00", "40.00", "110.00", "40.00"}) + kR + kK + kB + kL2},
  };
  each_once(cases, Bells::kIgnored);
}

TEST(TabletEdit, OrthoAndTypedPoints) {
  const std::string x_y = "key Tab\n" + then_type("10") + "key Tab\ntype 20\nkey Enter\n";
  const std::vector<Case> cases = {
      // Shift held: the segment runs along the axis it is nearer to.
      {"ortho", "click 100 300\nhold shift\nclick 200 330\nclick 210 200\nhold none\nkey Esc\n",
       kPlan + crlf({"L", "37.50", "108.50", "75.00", "108.50", "L", "75.00", "108.50", "75.00", "71.00"})},
      // X 10, Y 20 as the status row shows them: y = 160 - 20 in the file.
      // Then 50 mm at 90 degrees (upwards), then X 30, Y 20.
      {"a line by coordinates and by length and angle",
       x_y + "key Tab\n" + then("Tab") + "key Tab\ntype 50\nkey Tab\ntype 90\nkey Enter\n" + "key Tab\n" +
           then_type("30") + "key Tab\ntype 20\nkey Enter\nkey Esc\n",
       kPlan + crlf({"L", "10.00", "140.00", "10.00", "90.00", "L", "10.00", "90.00", "30.00", "140.00"})},
      {"a circle by its centre and radius",
       "key k\nkey Tab\n" + then_type("100") + "key Tab\ntype 80\nkey Enter\nkey Tab\n" + then("Tab") +
           "key Tab\ntype 12,5\nkey Enter\n",
       kPlan + crlf({"K", "100.00", "80.00", "12.50", "0", "0"})},
      // A point beyond the area rings and stays in the box; corrected, it
      // is taken. Esc in the box sets nothing.
      {"beyond the area, corrected",
       "key Tab\n" + then_type("300") + "key Tab\ntype 20\nkey Enter\n" + then("End") +
           "key Backspace\nkey Backspace\nkey Backspace\ntype 30\nkey Enter\nkey Tab\n" + then("Esc") +
           "click 600 420\nkey Esc\n",
       kPlan + crlf({"L", "30.00", "140.00", "225.00", "153.50"}), "\a"},
  };
  each_once(cases);
}

// Pictures, looked at: the figures chosen with their handles, a drag of
// them and of a frame, the snap's markers of each kind, a measure's result
// in the status row and the boxes of a typed point.
TEST(TabletEdit, GoldenPictures) {
  Plan r;
  auto res = r.run(
      "key a\nclick 120 91\nhold shift\nclick 527 257\nhold none\nmove 300 400\nwait 10\nshot chosen.png\n"
      "move 120 91\npress left\nmove 150 160\nwait 10\nshot drag.png\nkey Esc\nrelease\n"
      "key Esc\nmove 250 55\npress left\nmove 390 150\nwait 10\nshot frame.png\nrelease\n"
      "key l\nkey o\nmove 163 93\nwait 10\nshot snap_end.png\nmove 122 92\nwait 10\nshot snap_mid.png\n"
      "move 162 279\nwait 10\nshot snap_centre.png\nmove 269 119\nwait 10\nshot snap_cross.png\nkey o\n"
      "key m\nclick 80 91\nmove 160 200\nwait 10\nshot measuring.png\nclick 160 278\nwait 10\nshot measured.png\n"
      "key Tab\nwait 1500\nshot typed.png\nkey Esc\nwait 100\nclick 100 300\nkey Tab\nwait 1500\nshot typed_line.png\n"
      "key Esc\nwait 100\nkey Esc\n" +
      kEnde);
  ASSERT_EQ(res.exit_code, 0) << res.err;
  EXPECT_EQ(r.zev(), kPlan);  // a drag ended by Esc changes nothing
  for (const char* name : {"chosen", "drag", "frame", "snap_end", "snap_mid", "snap_centre", "snap_cross", "measuring",
                           "measured", "typed", "typed_line"}) {
    EXPECT_EQ(r.golden(std::string(name) + ".png", std::string("tablet_edit_") + name + ".png"), "");
  }
}

// A drawing of 100,000 records in the formats of other programs: a run
// that deletes, moves, changes and adds a few leaves every other record
// byte for byte and in its order.
TEST(TabletEdit, UntouchedRecordsOfALargeDrawingStayByteForByte) {
  std::mt19937 rnd(7);
  std::uniform_real_distribution<double> x(0, 240), y(130, 160), a(0, 360);
  auto num = [&](double v, int form) {
    char b[40];
    const char* f[] = {"%.0f", "%.1f", "%.3f", " %.2f", "%.4e"};
    std::snprintf(b, sizeof b, f[form % 5], v);
    return std::string(b);
  };
  std::string big;
  for (int i = 0; i < 100000; ++i) {
    const int form = static_cast<int>(rnd() % 5);
    switch (rnd() % 4) {
      case 0:
        big += "L\r\n" + num(x(rnd), form) + "\r\n" + num(y(rnd), form) + "\r\n" + num(x(rnd), form + 1) + "\r\n" +
               num(y(rnd), form + 2) + "\r\n";
        break;
      case 1:
        big += "R\r\n" + num(x(rnd), form) + "\r\n" + num(y(rnd), form) + "\r\n" + num(x(rnd), form) + "\r\n" +
               num(y(rnd), form) + "\n";
        break;
      case 2:
        big += "K\r\n" + num(x(rnd), form) + "\r\n" + num(y(rnd), form) + "\r\n2.5\r\n7\r\n7\r\n";
        break;
      default:
        big += "B\r\n" + num(x(rnd), form) + "\r\n" + num(y(rnd), form) + "\r\n" + num(a(rnd), form) + "\r\n" +
               num(a(rnd), form) + "\r\n3\r\n0\r\n0\r\n1\r\n1\r\n";
        break;
    }
  }
  // The plan above them (where its figures are edited, y below 130), last.
  Plan r(big + kPlan);
  auto res = r.run(
      "key a\nclick 120 91\nkey Del\nclick 266 100\nkey Right\nclick 527 257\nmove 480 237\npress left\n"
      "move 413 304\nrelease\nkey l\nclick 100 30\nclick 120 30\nkey Esc\n" +
      kEnde);
  ASSERT_EQ(res.exit_code, 0) << res.err;
  const std::string want = big + crlf({"R", "100.38", "20.00", "140.38", "50.00"}) + kK +
                           crlf({"B", "180.00", "110.00", "0", "180", "25.00", "205.00", "110.00", "0", "0"}) + kL2 +
                           crlf({"L", "37.50", "7.25", "45.00", "7.25"});
  expect_same_bytes(r.zev(), want);
}

// A drawing of 1,000,000 records, most of them in the program's own form
// (kept as their numbers), every seventh in another (kept as its text), with
// a line traced over them: written back byte for byte, the line after them.
TEST(TabletEdit, AMillionRecordsOpenAndSave) {
  std::mt19937 rnd(11);
  std::uniform_int_distribution<int> x(0, 24000), y(13000, 16000);
  std::string big;
  big.reserve(40000000);
  char b[160];
  for (int i = 0; i < 1000000; ++i) {
    const int x1 = x(rnd), y1 = y(rnd), x2 = x(rnd), y2 = y(rnd);
    const int n = i % 7 == 0 ? std::snprintf(b, sizeof b, "R\r\n%d.%d\r\n%d\r\n%d.%02d\r\n%d\n", x1 / 100, x1 / 10 % 10,
                                             y1 / 100, x2 / 100, x2 % 100, y2 / 100)
                             : std::snprintf(b, sizeof b, "L\r\n%d.%02d\r\n%d.%02d\r\n%d.%02d\r\n%d.%02d\r\n", x1 / 100,
                                             x1 % 100, y1 / 100, y1 % 100, x2 / 100, x2 % 100, y2 / 100, y2 % 100);
    big.append(b, static_cast<size_t>(n));
  }
  Plan r(big);
  auto res = r.run("key l\nclick 100 30\nclick 120 30\nkey Esc\n" + kEnde);
  ASSERT_EQ(res.exit_code, 0) << res.err;
  const std::string want = big + crlf({"L", "37.50", "7.25", "45.00", "7.25"});
  expect_same_bytes(r.zev(), want);
}

}  // namespace
