// The converter programs as programs: real runs in a temporary program
// directory. The four converters with their drivers, and the same main built
// with a recording driver (STUB.TMP: one line per driver call).
#include <gtest/gtest.h>

#include "support/progtest.h"

namespace {

using zevtest::TempDir;

// One row of the table that most tests loop over; raster selects which messages and page sizes a
// test expects.
struct Program {
  std::string name;    // in the program directory, or a full path
  std::string label;   // as in the open-failure line
  std::string output;  // the driver's work file
  bool raster;
};

// The order matters: ScalesTheDrawingToThePage and DriverThatRefusesItsStart take the recording
// programs by index, 4 for vector and 5 for raster. New rows belong at the end.
const Program kPrograms[] = {
    {"tamor", "Tamor", "DXF.TMP", false},     {"kelin", "Kelin", "PS1.TMP", false},
    {"sordan", "Sordan", "TIFF.TMP", true},   {"pivel", "Pivel", "pcx.tmp", true},
    {STUB_VECTOR, "Stub", "STUB.TMP", false}, {STUB_RASTER, "Stub", "STUB.TMP", true},
};

// The third and fourth lines are the width and height of the drawing area in mm.
const std::string kTable200x150 = "640\r\n448\r\n200\r\n150\r\n0\r\n";

using zevtest::crlf;

using zevtest::lf_lines;

// Every program of the table; one missing from the build fails the test.
std::vector<Program> built() {
  std::vector<Program> v;
  for (const auto& p : kPrograms) {
    std::string path = p.name[0] == '/' ? p.name : zevtest::progdir() + "/" + p.name;
    // A missing program is recorded as a failure but still returned, so the calling test goes on
    // and checks the others too.
    EXPECT_TRUE(zevtest::file_exists(path)) << path << " is missing from the build";
    v.push_back(p);
  }
  return v;
}

// Runs a program in a folder holding the given files (an empty name list
// entry is skipped); start.inf reads "1" unless given.
zevtest::RunResult run_in(const TempDir& dir, const Program& p, const std::map<std::string, std::string>& env = {}) {
  std::string exe;
  // A full path runs where it lies; a bare name is first copied from the program directory into
  // the test folder and run from there.
  if (p.name[0] == '/') {
    exe = p.name;
  } else {
    dir.copy_from_progdir(p.name);
    exe = dir.file(p.name);
  }
  return zevtest::run({exe}, dir.path(), "\n", env);
}

// An empty start or table leaves that file out, so the program meets it as missing. zev.tmp is
// written even when the drawing is empty, so a test for a missing drawing has to write its files
// itself.
void setup(const TempDir& dir, const std::string& table, const std::string& drawing,
           const std::string& start = "1\r\n") {
  if (!start.empty()) dir.write("start.inf", start);
  if (!table.empty()) dir.write("table.inf", table);
  dir.write("zev.tmp", drawing);
}

// A start.inf holding 0 and a missing start.inf both end in the same refusal with exit code 0; the
// missing file only puts its two lines of open failure in front.
TEST(Converter, RefusesToRunWithoutTheLauncher) {
  for (const auto& p : built()) {
    for (bool has_start : {true, false}) {
      TempDir dir;
      dir.write("table.inf", kTable200x150);
      dir.write("zev.tmp", crlf({"L", "1", "1", "2", "2"}));
      if (has_start) dir.write("start.inf", "0\r\n");
      auto r = run_in(dir, p);
      std::vector<std::string> want;
      if (!has_start) want = {"Reset von start.inf von Starten meldet Fehler:", "IOResult = 2"};
      want.push_back("Nicht ausführbare Datei");
      want.push_back("Bitte starten Sie das Programm mit ZEVANORT");
      EXPECT_EQ(r.exit_code, 0) << p.name;
      EXPECT_EQ(lf_lines(r.out), want) << p.name;
      EXPECT_FALSE(dir.exists(p.output)) << p.name;
    }
  }
}

TEST(Converter, MissingDrawingIsReportedAndNoFileMade) {
  for (const auto& p : built()) {
    TempDir dir;
    dir.write("start.inf", "1\r\n");
    dir.write("table.inf", kTable200x150);
    auto r = run_in(dir, p);
    EXPECT_EQ(r.exit_code, 0) << p.name;
    EXPECT_EQ(lf_lines(r.out),
              (std::vector<std::string>{"Reset von zev.TMP von " + p.label + " meldet Fehler:", "IOResult = 2"}))
        << p.name;
    EXPECT_FALSE(dir.exists(p.output)) << p.name;
  }
}

// The two variants size the page differently. A vector page has 40 units per mm, so 900 mm gives
// 36000 and is refused. A raster page is 300 pixels wide and its height follows the proportions: 2
// x 810 mm gives 300 * 810 / 2 = 121500, while 810 x 2 mm gives 0.74, rounded to one line, and 810
// x 1 mm gives 0.37, rounded to none.
TEST(Converter, PagesThatCannotBeOpenedStopBeforeTheDevice) {
  const char* kNoSize = "Fehler: Breite und Höhe der Digitizer-Fläche müssen größer als 0 sein";
  struct Case {
    const char* name;
    std::string table;       // empty: no table.inf
    const char* vector_msg;  // the message of each variant, null: no refusal
    const char* raster_msg;
  } cases[] = {
      {"width 0", "640\r\n448\r\n0\r\n150\r\n0\r\n", kNoSize, kNoSize},
      {"height not a number", "640\r\n448\r\n200\r\n15,0\r\n0\r\n", kNoSize, kNoSize},
      {"no table.inf", "", kNoSize, kNoSize},
      {"negative width", "640\r\n448\r\n-200\r\n150\r\n0\r\n", kNoSize, kNoSize},
      {"2 x 810 mm", "640\r\n448\r\n2\r\n810\r\n0\r\n", nullptr,
       "Fehler: Seitengröße 300 x 121500 nicht möglich (erlaubt 1 bis 32767 je Richtung)"},
      {"200 x 900 mm", "640\r\n448\r\n200\r\n900\r\n0\r\n",
       "Fehler: Seitengröße 8000 x 36000 nicht möglich (erlaubt 1 bis 32767 je Richtung)", nullptr},
      {"0.01 x 150 mm", "640\r\n448\r\n0.01\r\n150\r\n0\r\n",
       "Fehler: Seitengröße 0 x 6000 nicht möglich (erlaubt 1 bis 32767 je Richtung)",
       "Fehler: Seitengröße 300 x 4500000 nicht möglich (erlaubt 1 bis 32767 je Richtung)"},
      {"810 x 2 mm: a raster page one line high", "640\r\n448\r\n810\r\n2\r\n0\r\n", nullptr, nullptr},
      {"810 x 1 mm", "640\r\n448\r\n810\r\n1\r\n0\r\n", nullptr,
       "Fehler: Seitengröße 300 x 0 nicht möglich (erlaubt 1 bis 32767 je Richtung)"},
  };
  for (const auto& p : built()) {
    for (const auto& c : cases) {
      TempDir dir;
      setup(dir, c.table, crlf({"L", "1", "1", "2", "2"}));
      auto r = run_in(dir, p);
      auto lines = lf_lines(r.out);
      const char* message = p.raster ? c.raster_msg : c.vector_msg;
      // Without a message the page has to be accepted; only the exit code is checked then.
      if (!message) {
        EXPECT_EQ(r.exit_code, 0) << p.name << ": " << c.name;
        continue;
      }
      EXPECT_EQ(r.exit_code, 2) << p.name << ": " << c.name;
      ASSERT_FALSE(lines.empty()) << p.name << ": " << c.name;
      // Only the last line is compared, so other messages may come before the refusal.
      EXPECT_EQ(lines.back(), message) << p.name << ": " << c.name;
      EXPECT_FALSE(dir.exists(p.output)) << p.name << ": " << c.name;
    }
  }
}

// The third value of the B record, -10, is the negative angle. The error shows in the exit code 3,
// where a refused page or driver gives 2.
TEST(Converter, NegativeArcAngleEndsWithExitCode3AfterAllRecords) {
  for (const auto& p : built()) {
    TempDir dir;
    setup(dir, kTable200x150, crlf({"B", "50", "50", "-10", "90", "20", "0", "0", "0", "0", "L", "1", "1", "2", "2"}));
    auto r = run_in(dir, p);
    EXPECT_EQ(r.exit_code, 3) << p.name;
    EXPECT_EQ(lf_lines(r.out),
              (std::vector<std::string>{"Fehler : -11 aufgetreten!", "Nicht näher klassifizierbarer Fehler"}))
        << p.name;
  }
}

// A drawing without records is no error: the run is silent and still leaves the work file, unlike
// a missing zev.tmp.
TEST(Converter, EmptyDrawingGivesTheFrameOnly) {
  for (const auto& p : built()) {
    TempDir dir;
    setup(dir, kTable200x150, "");
    auto r = run_in(dir, p);
    EXPECT_EQ(r.exit_code, 0) << p.name;
    EXPECT_EQ(r.out, "") << p.name;
    EXPECT_TRUE(dir.exists(p.output)) << p.name;
  }
}

TEST(Converter, RasterBandsGiveTheSameFile) {
  const std::string drawing =
      crlf({"L", "0",   "0",  "200", "150", "R",  "10", "70", "190", "80", "K", "100", "120",   "25", "0",  "0",
            "B", "100", "40", "30",  "200", "30", "0",  "0",  "0",   "0",  "L", "5",   "149.9", "6",  "140"});
  for (const auto& p : built()) {
    if (!p.raster) continue;
    std::string one;
    // A line of 300 pixels takes 38 bytes, so 266 / 38 = 7, 3800 / 38 = 100 and 8512 / 38 = 224
    // lines. With 225 lines on the page, bands of 7 and of 224 both leave a last band of a single
    // line.
    for (const char* memory : {"", "266", "3800", "8512"}) {  // one band, 7, 100 and 224 lines
      TempDir dir;
      setup(dir, kTable200x150, drawing);
      std::map<std::string, std::string> env;
      if (*memory) env["ZEVANORT_PAGE_MEMORY"] = memory;
      auto r = run_in(dir, p, env);
      ASSERT_EQ(r.exit_code, 0) << p.name << " " << memory << ": " << r.out;
      std::string bytes = dir.read(p.output);
      // The run without a memory limit has to come first in the list, as its bytes are the
      // reference for the others.
      if (!*memory) one = bytes;
      else EXPECT_EQ(bytes, one) << p.name << " with page memory " << memory;
    }
  }
}

// ---- With the recording driver ---------------------------------------------

TEST(Converter, ScalesTheDrawingToThePage) {
  // 200 x 150 mm: a vector page of 8000 x 6000 units, a raster page of
  // 300 x 225 pixels.
  TempDir dir;
  // The X record is of no known kind: it adds no call, and the L after it is still drawn. With 40
  // units per mm the first line starts at 10 * 40 = 400 and 20 * 40 = 800, which turned up becomes
  // 6000 - 800 = 5200.
  setup(dir, kTable200x150, crlf({"L", "10", "20", "30", "20", "K", "100", "75",   "10",   "0",  "0",
                                  "X", "1",  "2",  "3",  "4",  "L", "1e9", "-1e9", "-1e9", "1e9"}));
  auto r = run_in(dir, kPrograms[4]);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto calls = lf_lines(dir.read("STUB.TMP"));
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0], "call 8 0");  // start notice, then pen 1
  EXPECT_EQ(calls[1], "call 5 1");
  EXPECT_EQ(calls[2], "move 400 5200");  // dev_line(400, 800, 1200, 800), y turned up
  EXPECT_EQ(calls[3], "draw 1200 5200");
  EXPECT_EQ(calls[4], "move 4400 3000");  // circle of radius 400 around (4000, 3000)
  // Two calls for the start, two for the first line, 62 for the circle, two for the last line and
  // the end. The circle thus fills calls 4 to 65, and the last line begins at 66.
  ASSERT_EQ(calls.size(), 2u + 2 + 62 + 2 + 1);
  // Coordinates beyond 16 bits saturate, then the call module clamps them.
  EXPECT_EQ(calls[66], "move 32767 6000");
  // The x of 32767 stays beyond the page width of 8000, while y ends at the page height of 6000.
  EXPECT_EQ(calls[67], "draw 0 0");
  EXPECT_EQ(calls.back(), "end");

  TempDir rdir;
  setup(rdir, kTable200x150, crlf({"L", "10", "20", "30", "20"}));
  r = run_in(rdir, kPrograms[5]);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  calls = lf_lines(rdir.read("STUB.TMP"));
  // The page start, one call for each of the 225 lines, blank ones included, and the end; so
  // calls[n] is line n, counted from 1.
  ASSERT_EQ(calls.size(), 1u + 225 + 1);
  EXPECT_EQ(calls[0], "raster 300 225");
  // dev_line(15, 30, 45, 30): pixels 15 .. 45 of line 31.
  EXPECT_EQ(calls[31], "line 31 6 00 01 FF FF FF FC");
  EXPECT_EQ(calls[30], "line 30 0");
}

// ZEV_STUB_REFUSE makes both handlers answer the start with a refusal, which the program has to
// report as error -3 with exit code 2.
TEST(Converter, DriverThatRefusesItsStart) {
  for (int i : {4, 5}) {
    TempDir dir;
    setup(dir, kTable200x150, crlf({"L", "1", "1", "2", "2"}));
    auto r = run_in(dir, kPrograms[i], {{"ZEV_STUB_REFUSE", "1"}});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(lf_lines(r.out), (std::vector<std::string>{"Fehler : -3 aufgetreten!", "ADI Driver error",
                                                         "ADI-Treiber meldet einen Fehler"}));
  }
}

TEST(Converter, EscStopsTheBandBeingSent) {
  // Esc waits before the first line: the first band is aborted, the later
  // bands go out as usual.
  struct Case {
    // memory is the value for ZEVANORT_PAGE_MEMORY, empty for unset; lines is how many lines still
    // arrive after the abort, 225 - 100 = 125 with bands of 100.
    const char* memory;
    size_t lines;
  } cases[] = {{"", 0}, {"3800", 125}};  // one band; bands of 100 lines
  for (const auto& c : cases) {
    TempDir dir;
    setup(dir, kTable200x150, crlf({"L", "0", "0", "200", "150"}));
    std::map<std::string, std::string> env;
    if (*c.memory) env["ZEVANORT_PAGE_MEMORY"] = c.memory;
    zevtest::Terminal t;
    t.start({STUB_RASTER}, dir.path(), "\x1b", env);
    std::string got;
    t.read_until(&got, "\x01", 60000);  // to its end
    ASSERT_EQ(t.wait(), 0);
    auto calls = lf_lines(dir.read("STUB.TMP"));
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "command 8003") << c.memory;
    // The three other calls are the page start, the abort command and the end.
    EXPECT_EQ(calls.size(), 3 + c.lines) << c.memory;
    if (c.lines) {
      // The first line after the abort carries number 1, so the lines of the aborted band are not
      // counted.
      EXPECT_EQ(calls[2].rfind("line 1 ", 0), 0u) << calls[2];
    }
    EXPECT_EQ(calls.back(), "end");
  }
}

}  // namespace
