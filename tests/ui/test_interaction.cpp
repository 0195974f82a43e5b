// Buttons and message boxes driven by scripted input on the headless screen,
// in a real child process (uidrive).
#include <gtest/gtest.h>

#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using zevtest::lf_lines;
using zevtest::TempDir;

// Each command is followed by half a second of nothing, a user's pace: a click
// that came while a button was being drawn would be taken by that button's
// wait for the release.
zevtest::RunResult drive(const TempDir& dir, const std::vector<std::string>& args, const std::string& script) {
  return uitest::drive(UIDRIVE, dir, args, script, 500);
}

// The dialog of uidrive: 1 "OK" (100,100)-(180,132), 2 "Abbrechen"
// (200,100)-(300,132), radio check boxes 3 to 5 at x 100, 140, 180, y 200,
// 16 x 16 (3 ticked at the start), 6 "Raster" a check box (100,260)-(180,292),
// 7 to 11 icon buttons; the focus starts on 1. "key a" ends it.
struct DialogCase {
  const char* name;
  const char* sideways;
  const char* all_arrows;
  std::string script;
  std::vector<std::string> out;
};

TEST(Buttons, ChosenByMouseKeysAndFocus) {
  const std::string end = "key a\n";
  const std::string quit = "chosen 2 on 1000 pause 1";
  const DialogCase cases[] = {
      {"a click strictly inside", "0", "0", "click 140 116\n", {"chosen 1 on 1000 pause 0"}},
      {"clicks on the outline do nothing",
       "0",
       "0",
       "click 100 116\nclick 180 116\nclick 140 100\nclick 140 132\n" + end,
       {"focus 2", quit}},
      {"hot key in lower case", "0", "0", "key o\n", {"chosen 1 on 1000 pause 1"}},
      {"hot key in upper case", "0", "0", "key O\n", {"chosen 1 on 1000 pause 1"}},
      {"Enter on the focus", "0", "0", "key Enter\n", {"chosen 1 on 1000 pause 1"}},
      {"Tab wraps from the last to the first",
       "0",
       "0",
       "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
       "key Enter\n",
       {"focus 2", "focus 3", "focus 4", "focus 5", "focus 6", "focus 7", "focus 8", "focus 9", "focus 10", "focus 11",
        "focus 1", "chosen 1 on 1000 pause 1"}},
      {"up and down, not sideways",
       "0",
       "0",
       "key Up\nkey Right\nkey Left\nkey Down\n" + end,
       {"focus 11", "focus 1", "focus 2", quit}},
      {"sideways, not up and down",
       "1",
       "0",
       "key Down\nkey Right\nkey Left\nkey Left\nkey Up\n" + end,
       {"focus 2", "focus 1", "focus 11", "focus 2", quit}},
      {"all arrows",
       "0",
       "1",
       "key Right\nkey Down\nkey Up\nkey Left\nkey Left\n" + end,
       {"focus 2", "focus 3", "focus 2", "focus 1", "focus 11", "focus 2", quit}},
      {"a radio group keeps one ticked",
       "0",
       "0",
       "click 148 208\nclick 148 208\nclick 188 208\nclick 108 208\n" + end,
       {"focus 4", "chosen 4 on 0100 pause 0", "chosen 4 on 0100 pause 0", "focus 5", "chosen 5 on 0010 pause 0",
        "focus 3", "chosen 3 on 1000 pause 0", "focus 2", quit}},
      {"a check box toggles",
       "0",
       "0",
       "key r\nkey R\n" + end,
       {"focus 6", "chosen 6 on 1001 pause 1", "chosen 6 on 1000 pause 1", "focus 2", quit}},
      {"both mouse buttons, or the right one, choose nothing",
       "0",
       "0",
       "move 140 116\npress left right\nrelease\npress right\nrelease\n" + end,
       {"focus 2", quit}},
      // The pass waits for the release, so it lasts as long as the hold.
      {"a push button held down chooses once",
       "0",
       "0",
       "move 140 116\npress left\nwait 500\nrelease\n",
       {"chosen 1 on 1000 pause 1"}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto r = drive(dir, {"dialog", c.sideways, c.all_arrows}, c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(lf_lines(r.out), c.out);
  }
}

struct BoxCase {
  const char* name;
  std::string script;
  std::string chosen;
};

TEST(MessageBox, EndsOnAButtonOrEsc) {
  // Box 7 of two lines with "Ja", "Nein", "Abbrechen" as buttons 3 to 5,
  // which stand at x 145, 287 and 429, y 255, 64 x 32.
  const BoxCase cases[] = {
      {"click on the middle button", "click 319 271\n", "chosen 4"},
      {"hot key", "key n\n", "chosen 4"},
      {"Enter on the first", "key Enter\n", "chosen 3"},
      {"Tab, then Enter", "key Tab\nkey Enter\n", "chosen 4"},
      {"Left wraps to the last", "key Left\nkey Enter\n", "chosen 5"},
      {"Esc", "key Esc\n", "chosen 0"},
      {"a click beside the buttons", "click 250 271\nkey Esc\n", "chosen 0"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("T.BOX", "\xDC\r\n7\r\nErste Zeile\r\nZweite\r\n\xDC\r\n");
    auto r = drive(dir, {"box", "3", "5", "7", "t.box", "Ja", "Nein", "Abbrechen"}, c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(lf_lines(r.out),
              (std::vector<std::string>{"lines 2", "| Erste Zeile", "| Zweite", c.chosen, "restored 1"}));
  }
}

TEST(MessageBox, MissingBoxFileShowsTheErrorWithWorkingButtons) {
  TempDir dir;
  auto r = drive(dir,
                 {"box", "1", "2", "1", "ZEVANORT.box", "Neu",
                  "\x99"
                  "ffnen"},
                 "key n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto lines = lf_lines(r.out);
  ASSERT_EQ(lines.size(), 12u) << r.out;
  EXPECT_EQ(lines[0], "Datei konnte nicht geöffnet werden");
  EXPECT_EQ(lines[1], "lines 8");
  EXPECT_EQ(lines[5], "| Ich kann die Datei ZEVANORT.box nicht finden");
  EXPECT_EQ(lines[10], "chosen 1");
  // The console line stays on the screen's first text row, as DOS shows it;
  // the box's area comes back.
  EXPECT_EQ(lines[11], "restored 0 rows 0-7");
}

}  // namespace

namespace {

// Raised, pressed (held by the mouse), ticked, focused and the five icons:
// a screenshot while OK is held down, against the golden picture.
TEST(Golden, ButtonStates) {
  TempDir dir;
  auto r =
      drive(dir, {"dialog", "0", "0"}, "click 188 208\nkey r\nmove 140 116\npress left\nshot states.png\nrelease\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(uitest::compare_golden(dir.file("states.png"), "ui", "button_states.png"), "");
}

}  // namespace
