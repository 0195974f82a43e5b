// table.inf with absurd sizes, as width and as height: every converter,
// zevconv and tablet refuse them the way they document, and none crashes,
// hangs or writes an output of them. A size that is no number (1e308 is
// beyond the exponents the syntax takes, NaN and Infinity are no numbers)
// is reported and read as 0. The HPGL converter uses only the height and
// converts whatever it reads, as it always has.
#include <gtest/gtest.h>

#include "support/progtest.h"
#include "support/tablet.h"
#include "ui/uitest.h"

namespace {

using zevtest::TempDir;

const std::string kDrawing = "L\r\n10\r\n20\r\n30\r\n40\r\nK\r\n100\r\n80\r\n25\r\n0\r\n0\r\n";

// With the other size 240 mm wide or 160 mm high.
struct Value {
  const char* text;
  bool number;  // the syntax takes it
  bool vector;  // the vector page (40 units a mm) is refused: DXF, PostScript, and tablet
  bool raster;  // the raster page (300 pixels across) is refused: TIFF, PCX
};
const Value kValues[] = {
    {"1e308", false, true, true},
    {"NaN", false, true, true},
    {"nan", false, true, true},
    {"-Infinity", false, true, true},
    {"0", true, true, true},
    {"-0", true, true, true},
    {"-240", true, true, true},
    {"9.9E63", true, true, true},
    {"1E-63", true, true, true},
    {"0.01", true, true, true},
    // 32800 units, but a raster page of 300 pixels across
    {"820", true, true, false},
    // setup's largest size: converted
    {"810", true, false, false},
};

const char* const kConverters[][2] = {
    {"brelvo", "HPGL.TMP"}, {"tamor", "DXF.TMP"}, {"kelin", "PS1.TMP"}, {"sordan", "TIFF.TMP"}, {"pivel", "pcx.tmp"}};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AbsurdTable, EveryConverterZevconvAndTablet) {
  for (const Value& v : kValues) {
    for (int line : {3, 4}) {
      const std::string table = std::string("640\r\n448\r\n") + (line == 3 ? v.text : "240") + "\r\n" +
                                (line == 4 ? v.text : "160") + "\r\n1\r\n";
      SCOPED_TRACE(std::string(line == 3 ? "width " : "height ") + v.text);
      const std::string bad_number = std::string("Fehler: ") + v.text + "nicht richtig interpretiert\n";

      for (const auto& [program, output] : kConverters) {
        SCOPED_TRACE(program);
        TempDir dir;
        dir.copy_from_progdir(program);
        dir.write("start.inf", "1\r\n");
        dir.write("table.inf", table);
        dir.write("zev.tmp", kDrawing);
        dir.write(output, "aus einem abgebrochenen Lauf");  // never left as this drawing's
        auto r = zevtest::run({dir.file(program)}, dir.path(), "", {}, 20);
        EXPECT_EQ(has(r.out, bad_number), !v.number) << r.out;
        const std::string p = program;
        const bool refused = p == "brelvo" ? false : p == "tamor" || p == "kelin" ? v.vector : v.raster;
        if (refused) {
          EXPECT_EQ(r.exit_code, 2) << r.out;
          EXPECT_TRUE(has(r.out, "Fehler: Breite und Höhe der Digitizer-Fläche müssen größer als 0 sein\n") ||
                      has(r.out, " nicht möglich (erlaubt 1 bis 32767 je Richtung)\n"))
              << r.out;
          EXPECT_FALSE(dir.exists(output));
        } else {
          EXPECT_EQ(r.exit_code, 0) << r.out;
          EXPECT_NE(dir.read(output), "aus einem abgebrochenen Lauf");
        }
      }

      {
        SCOPED_TRACE("zevconv");
        TempDir dir;
        dir.write("t.inf", table);
        dir.write("plan.zev", kDrawing);
        auto r = zevtest::run({zevtest::progdir() + "/zevconv", "-t", "t.inf", "plan.zev"}, dir.path(), "", {}, 20);
        const bool refused = v.vector || v.raster;  // all five formats asked for
        EXPECT_EQ(r.exit_code, refused ? 1 : 0) << r.err;
        if (refused) {
          EXPECT_EQ(r.err.rfind("zevconv: Kalibrierung t.inf", 0), 0u) << r.err;
          EXPECT_FALSE(dir.exists("plan.hgl"));
        }
      }

      {
        SCOPED_TRACE("tablet");
        TempDir dir;
        zevtest::tablet::prepare(dir, "", table.c_str());
        dir.write("s.txt", v.vector ? "wait 100\nshot " + dir.file("box.png") + "\nkey Enter\n" : "wait 100\nkey e\n");
        auto r =
            zevtest::run({dir.file("tablet")}, dir.path(), "", zevtest::headless_env(dir.file("s.txt"), "C=/"), 20);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(dir.read("speich.inf"), "?\r\n");
        if (v.vector) {
          EXPECT_EQ(uitest::compare_golden(dir.file("box.png"), "programs", "tablet_box30.png"), "");
        }
      }
    }
  }
}

// Without zev.tmp every converter reports it, waits for Enter, and leaves
// no work file, also none an earlier run left.
TEST(AbsurdTable, NoDrawingLeavesNoWorkFile) {
  for (const auto& [program, output] : kConverters) {
    SCOPED_TRACE(program);
    TempDir dir;
    dir.copy_from_progdir(program);
    dir.write("start.inf", "1\r\n");
    dir.write("table.inf", "640\r\n448\r\n240\r\n160\r\n1\r\n");
    dir.write(output, "aus einem abgebrochenen Lauf");
    auto r = zevtest::run({dir.file(program)}, dir.path(), "\n", {}, 20);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(has(r.out, "meldet Fehler:\nIOResult = 2\n")) << r.out;
    EXPECT_FALSE(dir.exists(output));
  }
}

}  // namespace
