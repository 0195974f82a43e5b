// Reading box texts from box text files, and the suite's own box files.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "support/progtest.h"
#include "ui/boxen.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

// The marker line, byte DCh alone before the line end. The cases put it in front of a box's number
// line and again after its text.
const std::string M = "\xDC\r\n";

using zevtest::crlf;

struct Boxles : ::testing::Test {
  zevtest::TempDir dir;
  // Must stay below dir: members are built in the order of declaration, and this one takes
  // dir.path().
  zevtest::InDir in_dir{dir.path()};
  // The box text is global and outlives a test, so each one starts from a reset of both modules.
  void SetUp() override {
    ASSERT_TRUE(in_dir.ok());
    dos::reset();
    boxen::boxen_reset();
  }
  void TearDown() override { dos::reset(); }
};

TEST_F(Boxles, FindsTheBoxAndReadsItsLines) {
  std::string thirty, thirty_one;
  std::vector<std::string> lines30;
  for (int i = 1; i <= 31; ++i) {
    std::string l = "Zeile " + std::to_string(i);
    if (i <= 30) {
      thirty += l + "\r\n";
      lines30.push_back(l);
    }
    thirty_one += l + "\r\n";
  }
  struct Case {
    const char* name;
    std::string file;
    const char* number;
    std::vector<std::string> lines;
  };
  // A number counts only directly after a marker and only as an exact match. In the second case
  // "04" and "4 " are both passed over and the third box gives "richtig"; in the third case the
  // "4" inside box 1 is plain text.
  const Case cases[] = {
      {"a plain box", M + crlf({"4", "eins", "", "drei"}) + M, "4", {"eins", "", "drei"}},
      {"no blank or leading zero in the number",
       M + crlf({"04", "falsch"}) + M + crlf({"4 ", "auch falsch"}) + M + crlf({"4", "richtig"}) + M,
       "4",
       {"richtig"}},
      {"text lines are no number lines", M + crlf({"1", "4", "x"}) + M + crlf({"4", "ja"}) + M, "4", {"ja"}},
      {"lines before the first marker are ignored", crlf({"4", "vorher"}) + M + crlf({"4", "ja"}) + M, "4", {"ja"}},
      {"a line that begins with DCh ends the box", M + crlf({"4", "a", "\xDCmehr", "b"}) + M, "4", {"a"}},
      {"the first box of a number counts", M + crlf({"4", "erste"}) + M + crlf({"4", "zweite"}) + M, "4", {"erste"}},
      {"an empty box", M + crlf({"4"}) + M, "4", {}},
      {"30 lines and a 31st", M + "4\r\n" + thirty_one + M, "4", lines30},
      {"exactly 30 lines", M + "4\r\n" + thirty + M, "4", lines30},
      {"the last box without its closing marker loses a line", M + crlf({"4", "a", "b"}), "4", {"a"}},
      {"a number the file does not hold", M + crlf({"4", "a"}) + M, "5", {}},
      {"a line cut to 60 characters", M + crlf({"4", std::string(70, 'x')}) + M, "4", {std::string(60, 'x')}},
      {"a file without line ends at the end", M + "4\r\na\r\n\xDC", "4", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("T.BOX", c.file);
    boxen::boxles("9", "T.BOX");  // fill the text with something else first
    // The file was written as T.BOX, so this also needs the name to be found whatever its case.
    boxen::boxles(c.number, "t.box");
    EXPECT_EQ(uitest::box_lines(), c.lines);
    // Lines count from 1. After 30 lines this looks at entry 31, which must exist and be empty, so
    // no text of a longer box shows behind the end.
    EXPECT_EQ(boxen::box_text.lines[boxen::box_text.count + 1], "");
  }
}

TEST_F(Boxles, MissingFileGivesTheFileErrorText) {
  const std::string long_name = "VERZEICH\\UNTERVER\\NOCHEINS\\DATEI.BOX";
  testing::internal::CaptureStdout();
  boxen::boxles("1", long_name);
  // Pushes out what the console still holds while the capture is running; later it would be
  // lacking from the captured text.
  con::flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Datei konnte nicht geöffnet werden\n");
  EXPECT_EQ(
      uitest::box_lines(),
      (std::vector<std::string>{"", "Fehler !", "", ("Ich kann die Datei " + long_name + " nicht finden").substr(0, 60),
                                "oder mit ihr stimmt etwas nicht !", "", "Bitte kopieren sie die Datei aus ihren ",
                                "Originaldisketten neu in ihr Arbeitsverzeichnis"}));
  // Text, name and rest make 19 + 36 + 13 = 68 characters, so the line is really cut and ends in
  // "nich". The expected text above is cut by substr, which would let a shorter line through as
  // well.
  EXPECT_EQ(boxen::box_text.lines[4].size(), 60u);
}

// Every box the programs open, with the width its caller gives it in
// blanks (0: two thirds of the screen, -1: half of it) and whether lines 4
// to 8 must stay free for what the caller draws into the box.
TEST(BoxFiles, EveryBoxFitsItsBox) {
  struct Case {
    const char* file;
    const char* number;
    int blanks;
    bool room_for_values;
  };
  const Case cases[] = {
      {"datei.box", "1", 40, false},     {"datei.box", "2", 40, false},     {"datei.box", "3", 40, false},
      {"datei.box", "4", 40, false},     {"ZEVANORT.box", "1", -1, false},  {"ZEVANORT.box", "3", 43, false},
      {"ZEVANORT.box", "5", 0, false},   {"ZEVANORT.box", "6", 0, false},   {"ZEVANORT.box", "7", 43, false},
      {"ZEVANORT.box", "8", 60, false},  {"ZEVANORT.box", "9", 50, false},  {"ZEVANORT.box", "10", 64, false},
      {"ZEVANORT.box", "11", 50, false}, {"ZEVANORT.box", "12", 50, false}, {"ZEVANORT.box", "13", 45, true},
      {"ZEVANORT.box", "14", 0, false},  {"ZEVANORT.box", "15", 50, false}, {"ZEVANORT.box", "16", 50, false},
      {"ZEVANORT.box", "17", 45, false}, {"ZEVANORT.box", "21", 40, false}, {"ZEVANORT.box", "22", 60, false},
  };
  // The mode has to be started before anything is measured, as screen size, row height and text
  // width are taken from it.
  for (const char* mode : {"vga", "cga"}) {
    uitest::start_headless(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode) + " " + c.file + " " + c.number);
      boxen::boxles(c.number, zevtest::progdir() + "/" + c.file);
      int n = boxen::box_text.count;
      EXPECT_GT(n, 0);
      // With 12 lines the height check below asks for 12 + 5 = 17 rows within max_y.
      EXPECT_LE(n, 12);
      // With max_x at 639, 0 gives 426 pixels and -1 gives 319; other values scale with the width
      // of a blank in the current font. A line exactly as wide as this already fails.
      int width = c.blanks == 0    ? static_cast<int>(2 * screen::max_x / 3.0)
                  : c.blanks == -1 ? screen::max_x / 2
                                   : c.blanks * graph::text_width(" ");
      for (int i = 1; i <= n; ++i)
        EXPECT_LT(graph::text_width(boxen::box_text.lines[i]), width) << boxen::box_text.lines[i];
      // The box with its button row fits the screen.
      EXPECT_LE((n + 5) * screen::row_height, screen::max_y);
      // Of the cases only box 13 sets this. Nine lines with 4 to 8 blank leave 1 to 3 and 9 for
      // fixed text, so moving a line in that box breaks the layout.
      if (c.room_for_values) {
        // Setup writes the four values over rows 4 to 8 of this box.
        EXPECT_EQ(n, 9);
        for (int i = 4; i <= 8; ++i) EXPECT_EQ(boxen::box_text.lines[i], "") << i;
      }
    }
  }
}

}  // namespace
