// tablet as a program: scripted runs in a temporary program directory on the
// headless screen, the files it leaves, the converters reading what it
// traced, and golden pictures of its screens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "support/progtest.h"
#include "support/tablet.h"
#include "ui/boxen.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

using zevtest::crlf;
using zevtest::TempDir;
using namespace zevtest::tablet;

// A program directory as the launcher's chain leaves it for tablet.
struct Dir {
  TempDir dir;
  std::map<std::string, std::string> env;

  explicit Dir(const std::string& oef = "", const char* table = kMouseTable)
      : env(zevtest::headless_env(dir.file("s.txt"), "C=/")) {
    prepare(dir, oef, table);
  }
  zevtest::RunResult run(const std::string& script) {
    dir.write("s.txt", script);
    return zevtest::run({dir.file("tablet")}, dir.path(), "", env);
  }
  std::string read(const std::string& name) const { return dir.read(name); }
  std::string golden(const std::string& shot, const std::string& name) const {
    return uitest::compare_golden(dir.file(shot), "programs", name);
  }
};

TEST(Tablet, TracesEveryFigureAndSaves) {
  Dir d;
  auto r = d.run(kEveryFigure + kSaveAsPreset);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(d.read("zev.tmp"), kEveryFigureRecords);
  EXPECT_EQ(d.read("speich.inf"), "\r\n");  // a new drawing has no name yet

  // The converters read it: brelvo joins the chain and turns the figures
  // into plotter commands, tamor writes a DXF that ezdxf reads strictly.
  d.dir.copy_from_progdir("brelvo");
  auto b = zevtest::run({d.dir.file("brelvo")}, d.dir.path());
  ASSERT_EQ(b.exit_code, 0) << b.out;
  EXPECT_EQ(d.read("HPGL.TMP"),
            crlf({"IN;", "SP1;", "PU1500,5060;", "PD3000,5060;", "PA3000,3560;", "PU4500,5810;", "EA6000,4310;",
                  "PU7500,2060;", "CI900;", "PU3750,1310;", "PD;", "AA2250,1310,90,5;", "SP0;"}));

  if (!zevtest::file_exists(zevtest::progdir() + "/tamor")) GTEST_SKIP() << "tamor is not built";
  d.dir.copy_from_progdir("tamor");
  auto t = zevtest::run({d.dir.file("tamor")}, d.dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.out;
  // Every point of every DXF line lies on one of the traced figures (DXF
  // has 20 units a millimetre, y upwards).
  const char* script =
      "import ezdxf, math\n"
      "doc = ezdxf.readfile('DXF.TMP')\n"
      "a = doc.audit()\n"
      "assert not a.has_errors, [e.message for e in a.errors]\n"
      "def seg(p, a, b):\n"
      "  ax, ay, bx, by = a + b\n"
      "  t = max(0, min(1, ((p[0]-ax)*(bx-ax) + (p[1]-ay)*(by-ay)) / ((bx-ax)**2 + (by-ay)**2)))\n"
      "  return math.hypot(p[0]-ax-t*(bx-ax), p[1]-ay-t*(by-ay))\n"
      "def ring(p, c, r, a1, a2):\n"
      "  d = abs(math.hypot(p[0]-c[0], p[1]-c[1]) - r)\n"
      "  ang = math.degrees(math.atan2(-(p[1]-c[1]), p[0]-c[0])) % 360\n"
      "  return d if a1 - 1 <= ang <= a2 + 1 else 99\n"
      "fig = [lambda p: seg(p, (37.5, 33.5), (75, 33.5)), lambda p: seg(p, (75, 33.5), (75, 71)),\n"
      "       lambda p: min(seg(p, (112.5, 14.75), (150, 14.75)), seg(p, (150, 14.75), (150, 52.25)),\n"
      "                     seg(p, (150, 52.25), (112.5, 52.25)), seg(p, (112.5, 52.25), (112.5, 14.75))),\n"
      "       lambda p: ring(p, (187.5, 108.5), 22.5, 0, 360), lambda p: ring(p, (56.25, 127.25), 37.5, 0, 90)]\n"
      "hit = [0] * len(fig)\n"
      "for l in doc.modelspace().query('LINE'):\n"
      "  for q in (l.dxf.start, l.dxf.end):\n"
      "    p = (q.x / 20, 160 - q.y / 20)\n"
      "    d = [f(p) for f in fig]\n"
      "    assert min(d) < 0.1, p\n"
      "    hit[d.index(min(d))] += 1\n"
      "print(all(hit))\n";
  auto py = zevtest::run({"/usr/bin/python3", "-c", script}, d.dir.path());
  EXPECT_EQ(py.exit_code, 0) << py.err;
  EXPECT_EQ(py.out, "True\n") << "a figure is missing from the DXF";
}

TEST(Tablet, SavesUnderTheNameGiven) {
  const std::string trace = "wait 100\nclick 100 100\nclick 200 100\nkey Esc\nkey s\nwait 100\n";
  struct Case {
    const char* what;
    bool opened;  // D:\PLAENE\HAUS.ZEV was opened
    std::string script;
    std::string speich;
    std::string out = "";  // the bells rung
  } cases[] = {
      {"a name typed", false, trace + "type HAUS\nkey Enter\n", "HAUS"},
      {"a name with its folder", false, trace + "type C:\\ALT\\HAUS\nkey Enter\n", "C:\\ALT\\HAUS"},
      // "?" would tell the launcher that nothing was saved, and a name with
      // blanks or longer than 8 the save dialog would refuse: the bell, and
      // the field stays for correction.
      {"? refused, then corrected", false,
       trace + "type ?\nkey Enter\nwait 800\nkey End\nkey Backspace\ntype PLAN\nkey Enter\n", "PLAN", "\a"},
      {"blanks refused, then corrected", false,
       trace + "type Mein Haus Nr 1\nkey Enter\nwait 800\nkey Home\n" + zevtest::script::del(14) +
           "type MEINHAUS\nkey Enter\n",
       "MEINHAUS", "\a"},
      {"the preset replaced by the first key typed", true, trace + "type VILLA\nkey Enter\n", "VILLA"},
      {"the opened drawing's name replaced", true,
       trace + "key End\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype VILLA\nkey Enter\n", "VILLA"},
      {"Esc goes back, the button saves", false,
       trace + "type ALT\nkey Esc\nwait 800\nkey s\nwait 100\ntype NEU\nwait 700\nshot field.png\n"
               "click 229 303\n",
       "NEU"},
      {"Abbrechen goes back", false, trace + "click 409 303\nwait 800\nkey e\nwait 100\nkey j\n", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir drives;
    ASSERT_EQ(mkdir(drives.file("PLAENE").c_str(), 0755), 0);
    drives.write("PLAENE/HAUS.ZEV", "");
    Dir d(c.opened ? "D:\\PLAENE\\HAUS.ZEV" : "");
    d.env["ZEVANORT_DRIVES"] = "C=/;D=" + drives.path();
    auto r = d.run(c.script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(d.read("speich.inf"), c.speich + "\r\n");
    EXPECT_EQ(d.read("zev.tmp"), crlf({"L", "37.50", "33.50", "75.00", "33.50"}));
    EXPECT_EQ(r.out, c.out);
    if (d.dir.exists("field.png")) {
      EXPECT_EQ(d.golden("field.png", "tablet_name.png"), "");
    }
  }
}

// The bar by mouse: the circle and arc tools, undo, the grid, the line tool
// and Ende, each clicked in its button; then undo and redo of the line.
TEST(Tablet, TheBarByMouse) {
  Dir d;
  auto r = d.run(
      "wait 100\nclick 65 456\nclick 500 300\nclick 560 300\n"
      "click 89 456\nclick 150 350\nclick 250 350\nclick 150 250\n"
      "click 271 456\nwait 100\nclick 144 456\nwait 100\n"
      "click 17 456\nclick 100 100\nclick 200 100\n"
      "click 271 456\nwait 100\nclick 293 456\nwait 100\n"
      "click 610 456\nwait 100\nkey j\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(d.read("speich.inf"), "?\r\n");
  EXPECT_EQ(d.read("zev.tmp"),
            crlf({"K", "187.50", "108.50", "22.50", "0", "0", "L", "40.00", "35.00", "75.00", "35.00"}));
}

TEST(Tablet, LeavingWithoutSaving) {
  const std::string loaded = crlf({"R", "10", "10", "50", "40", "X", "1", "2", "3", "4"});
  const std::string one_line = "wait 100\nclick 100 100\nclick 200 100\nkey Esc\n";
  const std::string a_line = crlf({"L", "37.50", "33.50", "75.00", "33.50"});
  struct Case {
    const char* what;
    std::string drawing;  // loaded when not empty
    std::string script;
    std::string zev;
    int exit_code;
  } cases[] = {
      {"nothing traced: Ende leaves at once", "", "wait 100\nkey e\n", "", 0},
      {"a line, Ende, Ja", "", one_line + "key E\nwait 100\nkey j\n", a_line, 0},
      {"a line, Ende, Nein, a second line, Ende, Ja", "",
       one_line + "key e\nwait 100\nkey n\nwait 100\nclick 100 200\nclick 200 200\nkey Esc\nkey e\nwait 100\nkey j\n",
       a_line + crlf({"L", "37.50", "71.00", "75.00", "71.00"}), 0},
      // The question's focus is on "Nein": Enter keeps the drawing.
      {"a line, Ende, Enter keeps it", "",
       one_line +
           "key e\nwait 100\nkey Enter\nwait 100\nclick 100 200\nclick 200 200\nkey Esc\nkey e\nwait 100\nkey j\n",
       a_line + crlf({"L", "37.50", "71.00", "75.00", "71.00"}), 0},
      // Closing the window is "Ende": at once with nothing traced, else the
      // question, during which a second close is ignored.
      {"nothing traced: closing the window leaves at once", "", "wait 100\nclose\n", "", 0},
      // A message box takes the close as Esc: the help goes, tracing goes on.
      {"the help closed by the window's close, then Ende", "", "wait 100\nkey h\nwait 100\nclose\nwait 100\nkey e\n",
       "", 0},
      {"a line, the window closed twice, Enter keeps it", "",
       one_line + "close\nwait 100\nclose\nwait 100\nkey Enter\nwait 100\nclick 100 200\nclick 200 200\nkey Esc\n"
                  "close\nwait 100\nkey j\n",
       a_line + crlf({"L", "37.50", "71.00", "75.00", "71.00"}), 0},
      // A hot key typed while the question closes reaches its button.
      {"a line, Ende, Nein, at once Ende again", "", one_line + "key e\nwait 100\nkey n\nkey e\nwait 100\nkey j\n",
       a_line, 0},
      {"a line, Ende, Esc goes back", "", one_line + "key e\nwait 100\nkey Esc\nwait 100\nkey e\nwait 100\nkey j\n",
       a_line, 0},
      {"a loaded drawing untouched: Ende leaves at once", loaded, "wait 100\nkey e\n", loaded, 0},
      // Undo finds nothing below the drawing as it was loaded.
      {"a loaded drawing: undo changes nothing, Ende leaves at once", loaded, "wait 100\nkey Backspace\nkey e\n",
       loaded, 0},
      {"a loaded drawing with a record deleted", loaded,
       "wait 100\nkey a\nclick 27 80\nkey Del\nkey e\nwait 100\nkey j\n", crlf({"X", "1", "2", "3", "4"}), 0},
      // The script runs out while a chain is traced: the program ends as a
      // closed window ends it, with "?" and the drawing in zev.tmp.
      {"ended from outside", "", "wait 100\nclick 100 100\nclick 200 100\n", a_line, 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir drawings;
    drawings.write("HAUS.ZEV", c.drawing);
    Dir d(c.drawing.empty() ? "" : drawings.file("HAUS.ZEV"));
    d.env["ZEVANORT_DRIVES"] = "C=/";
    auto r = d.run(c.script);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(d.read("speich.inf"), "?\r\n");
    EXPECT_EQ(d.read("zev.tmp"), c.zev);
  }
}

TEST(Tablet, OpensADrawingAndSavesItUnchanged) {
  // LF line ends, a record of another letter, an arc with its angles the
  // other way round and no line end at the end: all of it comes back.
  const std::string bytes =
      "L\n10\n20\n30\n20\nQ\r\na\r\nb\r\nc\r\nd\r\nB\r\n50\r\n50\r\n90\r\n0\r\n20\r\n50\r\n30\r\n0\r\n0";
  TempDir drives;
  ASSERT_EQ(mkdir(drives.file("PLAENE").c_str(), 0755), 0);
  drives.write("PLAENE/HAUS.ZEV", bytes);
  Dir d("D:\\PLAENE\\HAUS.ZEV");
  d.env["ZEVANORT_DRIVES"] = "C=/;D=" + drives.path();
  auto r = d.run(std::string("wait 100\nshot loaded.png\n") + kSaveAsPreset);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(d.read("zev.tmp"), bytes);
  // The name kept: speich.inf carries the folder the drawing came from.
  EXPECT_EQ(d.read("speich.inf"), "D:\\PLAENE\\HAUS\r\n");
  EXPECT_EQ(d.golden("loaded.png", "tablet_loaded.png"), "");
}

TEST(Tablet, UndoAgainAndAgain) {
  Dir d;
  // A chain of three lines; Ctrl-Z takes its last line and the chain goes
  // on from where that line began. A rectangle, taken with Backspace.
  auto r = d.run(
      "wait 100\nclick 100 100\nclick 200 100\nclick 200 200\nclick 100 200\ntype \x1a\nclick 150 250\nkey Esc\n"
      "key r\nclick 300 300\nclick 400 400\nkey Backspace\n" +
      std::string(kSaveAsPreset));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(d.read("zev.tmp"), crlf({"L", "37.50", "33.50", "75.00", "33.50", "L", "75.00", "33.50", "75.00", "71.00",
                                     "L", "75.00", "71.00", "56.25", "89.75"}));

  // Undo stops at the drawing as it was loaded: the second and third undo
  // find nothing.
  TempDir drawings;
  const std::string alt = crlf({"L", "1", "2", "3", "4", "K", "50", "50", "10", "0", "0"});
  drawings.write("ALT.ZEV", alt);
  Dir l(drawings.file("ALT.ZEV"));
  r = l.run("wait 100\nclick 100 100\nclick 200 100\nkey Esc\nkey Backspace\nkey Backspace\nkey Backspace\n" +
            std::string(kSaveAsPreset));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(l.read("zev.tmp"), alt);
  EXPECT_EQ(r.out, "\a\a");
}

TEST(Tablet, TracesWithTheKeyboardAlone) {
  Dir d;
  d.env["ZEVANORT_MOUSE"] = "off";
  // The cross-hair starts in the middle (320, 224). Ten steps right make a
  // line; then the snap: one grid step is 5 mm.
  std::string script = "wait 100\nkey Enter\n";
  for (int i = 0; i < 10; ++i) script += "key Right\n";
  script += "key Space\nkey Esc\nkey g\nkey r\nkey Enter\nkey Right\nkey Right\nkey Down\nkey Enter\n";
  script += "key k\nkey Enter\nkey Up\nkey Enter\n";
  auto r = d.run(script + kSaveAsPreset);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(d.read("zev.tmp"), crlf({"L", "120.00", "80.00", "123.75", "80.00", "R", "125.00", "80.00", "135.00",
                                     "85.00", "K", "135.00", "85.00", "5.00", "0", "0"}));
}

// The view zooms and moves; the records keep the millimetres of the points
// under the pointer. 240 x 160 mm on 640 x 448 pixels: at 1x 8/3 pixels a
// millimetre, (320, 224) is (120, 80); at 8x 64/3 pixels a millimetre.
TEST(Tablet, ZoomAndPan) {
  const std::string at_8x = "wait 100\nmove 320 224\nwheel 6\n";  // six steps of the square root of two
  const std::string line = "click 320 224\nclick 340 224\nkey Esc\n";
  struct Case {
    const char* what;
    std::string script;
    std::string records;
    std::string bells = "";
  } cases[] = {
      {"the wheel zooms at the pointer", at_8x + line, crlf({"L", "120.00", "80.00", "120.94", "80.00"})},
      {"+ zooms at the cross-hair, - back", "wait 100\nmove 320 224\nkey +\nkey +\nkey -\nkey -\n" + line,
       crlf({"L", "120.00", "80.00", "127.50", "80.00"})},
      {"0 shows the whole area", at_8x + "key 0\n" + line, crlf({"L", "120.00", "80.00", "127.50", "80.00"})},
      {"a turn down zooms out", at_8x + "wheel -6\n" + line, crlf({"L", "120.00", "80.00", "127.50", "80.00"})},
      // The picture follows the pointer: 100 pixels right are 4.69 mm.
      {"a drag with the middle button", at_8x + "press middle\nmove 420 224\nrelease\n" + line,
       crlf({"L", "115.31", "80.00", "116.25", "80.00"})},
      {"a drag with the right button and Shift",
       at_8x + "hold shift\npress right\nmove 320 324\nrelease\nhold none\n" + line,
       crlf({"L", "120.00", "75.31", "120.94", "75.31"})},
      {"the right button alone ends a chain, no drag",
       at_8x + "click 320 224\nclick 340 224\npress right\nmove 320 324\nrelease\nclick 320 224\nkey Esc\n",
       crlf({"L", "120.00", "80.00", "120.94", "80.00"})},
      // A tenth of the view, 64 pixels, is 3 mm.
      {"Shift and an arrow move the view", at_8x + "hold shift\nkey Right\nkey Down\nhold none\n" + line,
       crlf({"L", "123.00", "82.10", "123.94", "82.10"})},
      {"the view stays on the area", "wait 100\nmove 320 224\npress middle\nmove 520 224\nrelease\n" + line,
       crlf({"L", "120.00", "80.00", "127.50", "80.00"})},
      {"64x at most: a further step rings", at_8x + "wheel 6\nwheel 1\n" + line,
       crlf({"L", "120.00", "80.00", "120.12", "80.00"}), "\a"},
      {"1x at least", "wait 100\nmove 320 224\nkey -\n" + line, crlf({"L", "120.00", "80.00", "127.50", "80.00"}),
       "\a"},
      // The grid snaps at every zoom: 5 mm steps, counted from the lower left.
      {"the grid at 8x", at_8x + "key g\nclick 330 230\nclick 440 230\nkey Esc\n",
       crlf({"L", "120.00", "80.00", "125.00", "80.00"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dir d;
    auto r = d.run(c.script + "key e\nwait 100\nkey j\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(d.read("zev.tmp"), c.records);
    EXPECT_EQ(r.out, c.bells);
  }
}

TEST(Tablet, MissingOrUnusableCalibration) {
  struct Case {
    const char* what;
    const char* table;  // null: no table.inf
  } cases[] = {
      {"no table.inf", nullptr},
      {"a width of 0", "640\r\n448\r\n0\r\n160\r\n1\r\n"},
      {"a height that is no number", "640\r\n448\r\n240\r\n160 mm\r\n1\r\n"},
      {"an empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dir d("", c.table);
    d.dir.write("zev.tmp", "L\r\n1\r\n2\r\n3\r\n4\r\n");  // the last run's drawing
    auto r = d.run("wait 100\nshot box.png\nkey Enter\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(d.read("speich.inf"), "?\r\n");
    EXPECT_EQ(d.read("zev.tmp"), "L\r\n1\r\n2\r\n3\r\n4\r\n") << "zev.tmp was touched";
    EXPECT_EQ(d.golden("box.png", "tablet_box30.png"), "");
  }
}

TEST(Tablet, ADrawingThatCannotBeReadGivesANewOne) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder" : "no such file");
    Dir d("FEHLT.ZEV");
    if (folder) {
      ASSERT_EQ(mkdir(d.dir.file("FEHLT.ZEV").c_str(), 0755), 0);
    }
    auto r = d.run("wait 100\nshot box.png\nkey Enter\nwait 100\nclick 100 100\nclick 200 100\n" +
                   std::string(kSaveAsPreset));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(d.read("zev.tmp"), crlf({"L", "37.50", "33.50", "75.00", "33.50"}));
    EXPECT_EQ(d.read("speich.inf"), "\r\n");  // nothing was opened: no name, no folder
    EXPECT_EQ(d.golden("box.png", "tablet_box31.png"), "");
  }
}

TEST(Tablet, RefusedWhenNotStartedByTheLauncher) {
  Dir d;
  d.dir.write("start.inf", "0\r\n");
  auto r = d.run("");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Nicht ausführbare Datei\nBitte starten Sie das Programm mit ZEVANORT\n");
  EXPECT_FALSE(d.dir.exists("speich.inf"));
  EXPECT_FALSE(d.dir.exists("zev.tmp"));
}

TEST(Tablet, GoldenPictures) {
  Dir d;
  auto r = d.run(
      "wait 100\nshot empty.png\nkey h\nwait 100\nshot keys.png\nkey Enter\nwait 100\n"
      "key k\nclick 500 300\nmove 560 330\nwait 10\nshot circle.png\nclick 560 330\n"
      "key l\nclick 100 100\nclick 200 100\nclick 200 200\npress right\nrelease\n"
      "key r\nclick 300 50\nclick 400 150\n"
      "key b\nclick 150 350\nclick 250 350\nclick 150 250\n"
      "key g\nwait 300\nmove 330 240\nwait 10\nshot figures.png\nkey e\nwait 100\nkey j\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(d.golden("empty.png", "tablet_empty.png"), "");
  EXPECT_EQ(d.golden("keys.png", "tablet_keys.png"), "");
  EXPECT_EQ(d.golden("circle.png", "tablet_circle_band.png"), "");
  EXPECT_EQ(d.golden("figures.png", "tablet_figures.png"), "");
}

// The program's boxes in ZEVANORT.box fit the widths it opens them with,
// in every graphics mode, and the 12 lines a box shows; the lines the
// program writes into are free.
TEST(Tablet, ItsBoxesFit) {
  const struct {
    const char* number;
    int blanks;
  } boxes[] = {{"30", 45}, {"31", 45}, {"32", 45}, {"34", 45}, {"35", 52}, {"43", 52}, {"36", 45},
               {"37", 45}, {"38", 45}, {"39", 52}, {"46", 45}, {"47", 45}, {"48", 45}, {"49", 45},
               {"50", 45}, {"51", 45}, {"53", 45}, {"54", 45}, {"55", 45}};
  for (const char* mode : {"vga", "ega", "cga"}) {
    uitest::start_headless(mode);
    for (const auto& b : boxes) {
      SCOPED_TRACE(std::string(mode) + " box " + b.number);
      boxen::boxles(b.number, zevtest::progdir() + "/ZEVANORT.box");
      const int n = boxen::box_text.count;
      EXPECT_GT(n, 0);
      EXPECT_LE(n, 12);
      for (int i = 1; i <= n; ++i)
        EXPECT_LT(graph::text_width(boxen::box_text.lines[i]), b.blanks * graph::text_width(" ") - 16)
            << boxen::box_text.lines[i];
      EXPECT_LE((n + 7) * screen::row_height, screen::max_y);
    }
    for (const auto& [number, line] :
         {std::pair{"31", 2}, {"36", 2}, {"36", 4}, {"37", 2}, {"38", 2}, {"39", 2}, {"49", 2}}) {
      boxen::boxles(number, zevtest::progdir() + "/ZEVANORT.box");
      EXPECT_EQ(boxen::box_text.lines[line], "") << number << " line " << line;
      EXPECT_GE(boxen::box_text.count, line) << number;
    }
  }
}

}  // namespace
