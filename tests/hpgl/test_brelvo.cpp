// brelvo as a program: real runs in a temporary program directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/progtest.h"

namespace {

using zevtest::TempDir;

// Each test fills a fresh folder with table.inf and zev.tmp, runs the real brelvo there and
// compares its exit code, its output and HPGL.TMP. The fourth line of the table is the height H,
// which turns the y axis over: x becomes 40x and y becomes 40(H - y), so with H = 200 the point
// (10, 20) becomes 400,7200. A missing or faulty table is reported and the run goes on, while a
// missing drawing ends it without output and an output that cannot be opened is a runtime error.
const std::string kTable200 = "640\r\n448\r\n300\r\n200\r\n0\r\n";  // H = 200 mm

// An empty string still adds a line end, which is how the case with a trailing empty line is
// built.
std::string lines(std::initializer_list<const char*> ls) {
  std::string s;
  for (const char* l : ls) s += std::string(l) + "\r\n";
  return s;
}

// stdin_text supplies the Enter that the report of a missing file waits for; the other runs get
// empty input.
zevtest::RunResult run_brelvo(const TempDir& dir, const std::string& stdin_text = "") {
  dir.copy_from_progdir("brelvo");
  return zevtest::run({dir.file("brelvo")}, dir.path(), stdin_text);
}

struct Case {
  const char* name;
  std::string drawing;
  std::string hpgl;
};

TEST(Brelvo, WritesTheCommandsOfEachRecord) {
  // A line that starts exactly where the last one ended needs only PA; otherwise PU and PD are
  // written again. Halves round away from zero: 0.0125 * 40 = 0.5 gives 1, and -0.5 gives -1. A
  // value that cannot be read counts as 0, so "12,5" as y gives 8000. The sweep of an arc is its
  // end angle minus its start angle, 0 - 90 = -90.
  const Case cases[] = {
      {"empty drawing", "", lines({"IN;", "SP1;", "SP0;"})},
      {"chain of two lines", lines({"L", "10", "20", "30", "20", "L", "30", "20", "30", "40"}),
       lines({"IN;", "SP1;", "PU400,7200;", "PD1200,7200;", "PA1200,6400;", "SP0;"})},
      {"a rectangle breaks the chain",
       lines({"L", "0", "0", "1", "0", "R", "1", "2", "3", "4", "L", "1", "0", "2", "0"}),
       lines({"IN;", "SP1;", "PU0,8000;", "PD40,8000;", "PU40,7920;", "EA120,7840;", "PU40,8000;", "PD80,8000;",
              "SP0;"})},
      {"another letter keeps the chain",
       lines({"L", "0", "0", "1", "0", "X", "9", "9", "9", "9", "L", "1", "0", "2", "0"}),
       lines({"IN;", "SP1;", "PU0,8000;", "PD40,8000;", "PA80,8000;", "SP0;"})},
      {"lines that nearly meet are not joined", lines({"L", "0", "0", "1", "0", "L", "1.0001", "0", "2", "0"}),
       lines({"IN;", "SP1;", "PU0,8000;", "PD40,8000;", "PU40,8000;", "PD80,8000;", "SP0;"})},
      {"circle of 2.5 mm", lines({"K", "50", "50", "2.5", "0", "0"}),
       lines({"IN;", "SP1;", "PU2000,6000;", "CI100;", "SP0;"})},
      {"arc from 90 to 0 degrees", lines({"B", "100", "100", "90", "0", "10", "100", "90", "0", "0"}),
       lines({"IN;", "SP1;", "PU4000,4400;", "PD;", "AA4000,4000,-90,5;", "SP0;"})},
      {"y = H is 0, y = 0 is the top", lines({"L", "0", "200", "0", "0"}),
       lines({"IN;", "SP1;", "PU0,0;", "PD0,8000;", "SP0;"})},
      {"values: blanks, comma, trailing blank, cut at 20",
       lines({"L", "  12.5", "12,5", "12.5 ", "0.000000000000000000001"}),
       lines({"IN;", "SP1;", "PU500,8000;", "PD0,8000;", "SP0;"})},
      {"a record cut short ends at (0, 0)", "L\r\n10\r\n20\r\n",
       lines({"IN;", "SP1;", "PU400,7200;", "PD0,8000;", "SP0;"})},
      {"trailing empty line is an ignored record", lines({"K", "1", "1", "1", "0", "0", ""}),
       lines({"IN;", "SP1;", "PU40,7960;", "CI40;", "SP0;"})},
      {"halves of a plotter unit round away from zero", lines({"L", "0.0125", "0.0125", "-0.0125", "100.0125"}),
       lines({"IN;", "SP1;", "PU1,8000;", "PD-1,4000;", "SP0;"})},
      {"radius and sweep halves round away from zero",
       lines({"K",   "10", "10", "0.0125", "0",   "0",   "B",   "100", "100", "0",   "0.5", "10", "110",
              "100", "0",  "0",  "B",      "100", "100", "0.5", "0",   "10",  "110", "100", "0",  "0"}),
       lines({"IN;", "SP1;", "PU400,7600;", "CI1;", "PU4400,4000;", "PD;", "AA4000,4000,1,5;", "PU4400,4000;", "PD;",
              "AA4000,4000,-1,5;", "SP0;"})},
      {"numbers saturate at the 32-bit range", lines({"L", "1e60", "-1e60", "0", "0"}),
       lines({"IN;", "SP1;", "PU2147483647,2147483647;", "PD0,8000;", "SP0;"})},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps an HPGL.TMP of the previous case from passing for this
    // one's result.
    TempDir dir;
    dir.write("table.inf", kTable200);
    dir.write("zev.tmp", c.drawing);
    auto r = run_brelvo(dir);
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(dir.read("HPGL.TMP"), c.hpgl) << c.name;
  }
}

TEST(Brelvo, MissingDrawingIsReportedAndNoFileMade) {
  TempDir dir;
  dir.write("table.inf", kTable200);
  auto r = run_brelvo(dir, "\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Reset von zev.TMP von Tamor meldet Fehler:\nIOResult = 2\n");
  // The exit code is 0 even here, so a caller can tell the failure only by the absent file.
  EXPECT_FALSE(dir.exists("HPGL.TMP"));
}

TEST(Brelvo, TableProblemsAreReportedAndTheRunGoesOn) {
  {
    TempDir dir;  // no table.inf: H = 0
    dir.write("zev.tmp", lines({"L", "0", "10", "0", "0"}));
    auto r = run_brelvo(dir, "\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Reset von table.inf von zev_graph meldet Fehler:\nIOResult = 2\n");
    // With H = 0 the y value 10 becomes (0 - 10) * 40 = -400: the drawing is still converted, but
    // lies below zero.
    EXPECT_EQ(dir.read("HPGL.TMP"), lines({"IN;", "SP1;", "PU0,-400;", "PD0,0;", "SP0;"}));
  }
  {
    TempDir dir;  // three lines only, one of them bad
    // The second line is not a number and the fourth is absent. The absent one is read as empty
    // text, so its message has nothing between "Fehler: " and "nicht". The absent fifth line
    // brings no third message.
    dir.write("table.inf", "640\r\n4x8\r\n240\r\n");
    dir.write("zev.tmp", "");
    auto r = run_brelvo(dir);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out,
              "Fehler: 4x8nicht richtig interpretiert\nBitte Digitizer-Maße neu eingeben und abspeichern\n"
              "Fehler: nicht richtig interpretiert\nBitte Digitizer-Maße neu eingeben und abspeichern\n");
  }
}

TEST(Brelvo, UnwritableOutputStopsWithRuntimeError) {
  TempDir dir;
  dir.write("table.inf", kTable200);
  dir.write("zev.tmp", "");
  // A folder cannot be opened for writing even by root, whom permission bits alone would not stop.
  ASSERT_EQ(::mkdir(dir.file("HPGL.TMP").c_str(), 0755), 0);  // a folder in the way
  auto r = run_brelvo(dir);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.out.find("Runtime error 5 at"), std::string::npos) << r.out;
}

}  // namespace
