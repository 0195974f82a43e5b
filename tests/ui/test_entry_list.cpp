// The entry field and the list in a real child process (uidrive) under
// scripted input on the headless screen: clicks, a held button, keys, and
// the golden picture of a field and a list with its scroll column.
#include <gtest/gtest.h>

#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using zevtest::TempDir;

// Each command followed by a pause, a user's pace.
zevtest::RunResult drive(const TempDir& dir, const std::vector<std::string>& args, const std::string& script,
                         int pause_ms = 200) {
  return uitest::drive(UIDRIVE, dir, args, script, pause_ms);
}

// A list file of n entries E01, E02, ...; answers its pages.
std::string list_of(const TempDir& dir, int n) {
  std::string s;
  int page = 0;
  do {
    s += "\xDC\r\n" + std::to_string(++page) + "\r\n";
    for (int i = 30 * (page - 1) + 1; i <= n && i <= 30 * page; ++i)
      s += (i < 10 ? "E0" : "E") + std::to_string(i) + "\r\n";
  } while (30 * page < n);
  s += "\xDC\r\n" + std::to_string(page + 1) + "\r\n";
  dir.write("dat.lst", s);
  return std::to_string(page);
}

TEST(EntryField, EndsOnKeysAndClicks) {
  struct Case {
    const char* what;
    const char* initial;
    std::string script;
    std::string out;
  };
  const Case cases[] = {
      {"Enter", "", "type haus\nkey Enter\n", "exit 13\ntext haus\n"},
      {"a click into the hot rectangle", "", "type ab\nclick 350 116\n", "exit 101\ntext ab\n"},
      {"a click beside it, then Esc", "alt", "type ab\nclick 299 116\nkey Esc\n", "exit 27\ntext alt\n"},
      {"a press held on it", "alt", "move 350 116\npress left\n", "exit 101\ntext alt\n"},
      // Keys typed while a button is held elsewhere still reach the field
      // and end it.
      {"keys while a button is held", "alt", "key End\nmove 50 50\npress left\ntype ab\nkey Enter\n",
       "exit 13\ntext altab\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto r = drive(dir, {"edit", "10", c.initial}, c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(EntryAndList, FieldThenListByKeysAndClicks) {
  // The list's rows from y 140, 16 high; its entry column to x 282, the
  // scroll column to x 298. A click into the list ends the field (102);
  // uidrive's list then takes clicks of its own: one selects a row, two on
  // the same row within half a second choose it.
  struct Case {
    const char* what;
    std::string script;
    int pause_ms;
    std::string out;
  };
  const Case cases[] = {
      {"Tab, moves, Enter", "type haus.hgl\nkey Tab\nkey Down\nkey Down\nkey Enter\n", 700,
       "exit 9\nname haus.hgl\nchosen E03\n"},
      {"clicks on a row a user's pace apart select it, Enter chooses",
       "click 200 196\nclick 200 196\nclick 200 196\nkey Enter\n", 700, "exit 102\nname \nchosen E04\n"},
      {"a double click on a row chooses it", "click 200 196\nclick 200 196\nclick 200 196\n", 100,
       "exit 102\nname \nchosen E04\n"},
      {"paging across pages", "key Tab\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey Down\nkey Enter\n", 700,
       "exit 9\nname \nchosen E32\n"},
      {"the scroll column's down arrow", "key Tab\nclick 290 270\nclick 290 270\nkey Enter\n", 700,
       "exit 9\nname \nchosen E03\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string pages = list_of(dir, 40);
    auto r = drive(dir, {"form", pages}, c.script, c.pause_ms);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// Held on the down arrow the cursor moves on, one entry a pass after the
// first half second, until the button is released.
TEST(EntryAndList, HeldDownArrowRepeats) {
  TempDir dir;
  std::string pages = list_of(dir, 2000);
  auto r = drive(dir, {"form", pages}, "key Tab\nmove 290 270\npress left\nwait 800\nrelease\nkey Enter\n", 1);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.out.rfind("exit 9\nname \nchosen E", 0), 0u) << r.out;
  int entry = std::atoi(r.out.c_str() + r.out.rfind('E') + 1);
  EXPECT_GT(entry, 20) << r.out;
  EXPECT_LT(entry, 2000) << r.out;  // it stopped at the release
}

// An entry field with a typed name and a list of two pages with its
// scroll column, the cursor on the fourth entry.
TEST(Golden, EntryFieldAndList) {
  TempDir dir;
  std::string pages = list_of(dir, 40);
  auto r = drive(dir, {"form", pages},
                 "type C:\\ZEICH\\HAUS.HGL\nkey Tab\nkey Down\nkey Down\nkey Down\nshot form.png\nkey Esc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(uitest::compare_golden(dir.file("form.png"), "ui", "entry_list.png"), "");
}

}  // namespace
