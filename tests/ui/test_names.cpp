// Character classes of file names and the drive table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/dos.h"
#include "support/progtest.h"
#include "ui/charclass.h"
#include "ui/drives.h"

namespace {

// char_code is seeded with 99 before each call, so a refused character shows by leaving 99
// standing: 'a' must turn it into 97, '*' must not touch it. The flags are compared on their own,
// since '!' is valid without being a letter or a numeral.
TEST(CharClass, TableOfCharacters) {
  struct Case {
    uint8_t c;
    bool valid, letter, numeral;
  };
  const Case cases[] = {
      {'a', 1, 1, 0},  {'z', 1, 1, 0}, {'A', 1, 1, 0},  {'Z', 1, 1, 0}, {132, 1, 1, 0}, {142, 1, 1, 0}, {148, 1, 1, 0},
      {153, 1, 1, 0},  {129, 1, 1, 0}, {154, 1, 1, 0},  {225, 1, 1, 0},  // ä Ä ö Ö ü Ü ß
      {'0', 1, 0, 1},  {'9', 1, 0, 1}, {'!', 1, 0, 0},  {'#', 1, 0, 0}, {'$', 1, 0, 0}, {'%', 1, 0, 0}, {'&', 1, 0, 0},
      {'(', 1, 0, 0},  {')', 1, 0, 0}, {'-', 1, 0, 0},  {'_', 1, 0, 0}, {'{', 1, 0, 0}, {'}', 1, 0, 0}, {'~', 1, 0, 0},
      {'.', 1, 0, 0},  {' ', 0, 0, 0}, {'\\', 0, 0, 0}, {':', 0, 0, 0}, {'*', 0, 0, 0}, {'?', 0, 0, 0}, {'/', 0, 0, 0},
      {'\'', 0, 0, 0}, {'@', 0, 0, 0}, {'^', 0, 0, 0},  {'`', 0, 0, 0}, {7, 0, 0, 0},   {0, 0, 0, 0},   {130, 0, 0, 0},
      {255, 0, 0, 0},  {'[', 0, 0, 0}, {'+', 0, 0, 0},  // é, 255, [ and + are not allowed
  };
  for (const Case& c : cases) {
    charclass::charclass_reset();
    charclass::char_code = 99;
    // The string has two characters and the row's comes first. As 'x' is a valid letter, the rows
    // for ' ' or '0' would fail if the second one were judged. Building the string by count keeps
    // the 0 row a real character and not an early end.
    charclass::char_class(std::string(1, static_cast<char>(c.c)) + "x");
    SCOPED_TRACE(int(c.c));
    EXPECT_EQ(charclass::char_valid, c.valid);
    EXPECT_EQ(charclass::char_letter, c.letter);
    EXPECT_EQ(charclass::char_numeral, c.numeral);
    EXPECT_EQ(charclass::char_code, c.valid ? c.c : 99);
  }
}

// No reset runs between these calls, because the carrying over is what is checked: 225 survives
// the refused 0x82, and '5' survives the empty string. The empty string must also clear the valid
// and numeral flags that '5' has just set.
TEST(CharClass, ARefusedOrMissingCharacterKeepsTheLastCode) {
  charclass::char_class("\xE1");  // ß
  EXPECT_EQ(charclass::char_code, 225);
  charclass::char_class("\x82");  // é
  EXPECT_FALSE(charclass::char_valid);
  EXPECT_EQ(charclass::char_code, 225);
  charclass::char_class("5");
  charclass::char_class("");
  EXPECT_FALSE(charclass::char_valid || charclass::char_letter || charclass::char_numeral);
  EXPECT_EQ(charclass::char_code, '5');
}

// The save dialog's check of a new file name, and the check of a name to
// which every format's extension is appended.
TEST(CharClass, NameChecks) {
  // name_ok allows up to eight characters, then optionally one dot with at most three more, so
  // "HAUSBAU1.HGL" passes and "HAUSBAU12" fails. stem_ok refuses the dot as well, even the bare
  // one ending "HAUS.". Umlauts count as one byte each.
  struct Case {
    const char* name;
    bool name_ok, stem_ok;
  };
  const Case cases[] = {
      {"HAUS.HGL", true, false},
      {"H", true, true},
      {"HAUSBAU1", true, true},
      {"HAUSBAU1.HGL", true, false},
      {"A.B", true, false},
      {"X!#$%&()", true, true},
      {"-_{}~.ZEV", true, false},
      {"\x84\x94\x81\xE1\x8E\x99\x9A.ZEV", true, false},
      {"\x84\x94\x81\xE1\x8E\x99\x9A", true, true},
      {"HAUS.", true, false},
      {"", false, false},
      {".HGL", false, false},
      {"HAUSBAU12", false, false},
      {"HAUSBAU12.HGL", false, false},
      {"HAUS.HGLX", false, false},
      {"A.B.C", false, false},
      {"HA US.HGL", false, false},
      {"Mein Haus Nr 1", false, false},
      {"C:HAUS", false, false},
      {"ZEICH\\HAUS", false, false},
      {"*.HGL", false, false},
      {"HAUS?", false, false},
      {"CAF\x82.ZEV", false, false},
      {"CAF\x82", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charclass::name_gueltig(c.name), c.name_ok) << c.name;
    EXPECT_EQ(charclass::stamm_gueltig(c.name), c.stem_ok) << c.name;
  }
}

TEST(DriveTable, LettersOfTheDrivesThatExist) {
  zevtest::TempDir tmp;
  zevtest::InDir in(tmp.path());  // selecting a drive moves the host directory
  for (const char* d : {"a", "c", "d"}) ::mkdir(tmp.file(d).c_str(), 0777);
  ::setenv("ZEVANORT_DRIVES",
           ("D=" + tmp.file("d") + ";A=" + tmp.file("a") + ":1457664:1000000;C=" + tmp.file("c")).c_str(), 1);
  // The reset comes after the variable is set and is repeated after it is removed, so that the
  // drives of this test do not stay for the next one.
  dos::reset();
  // Drives count from 0 for A, which makes 3 the drive D.
  ASSERT_EQ(dos::select_drive(3), 0);
  drives::drive_table();
  std::string got;
  // A letter's place in the table follows from the drive and not from the order in the variable:
  // D, A, C there still reads "A-CD", with a dash for the absent B.
  for (uint8_t l : drives::drive_letters) got += l == drives::kNoDrive ? '-' : static_cast<char>(l);
  EXPECT_EQ(got, "A-CD----------------------");
  EXPECT_EQ(dos::current_drive(), 3);  // D stays current
  ::unsetenv("ZEVANORT_DRIVES");
  dos::reset();
}

}  // namespace
