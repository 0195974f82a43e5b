// Keys from a terminal: graphprobe and a raster converter on a pseudo
// terminal. Escape sequences arrive as 0 and the scan code, UTF-8 as CP437,
// and only a lone Esc is Esc, so that no such key stops a band's output.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/progtest.h"

namespace {

using namespace std::chrono_literals;
using zevtest::TempDir;

const std::string kProbe = GRAPHPROBE;

using zevtest::Terminal;

TEST(Terminal, KeysArriveAsThePcGivesThem) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* codes;
  };
  const Case cases[] = {
      {"PgUp", "\x1b[5~", "0 73 "},
      {"PgDn", "\x1b[6~", "0 81 "},
      {"Del", "\x1b[3~", "0 83 "},
      {"Ins", "\x1b[2~", "0 82 "},
      {"Home", "\x1b[H\x1bOH\x1b[1~\x1b[7~", "0 71 0 71 0 71 0 71 "},
      {"End", "\x1b[F\x1bOF\x1b[4~\x1b[8~", "0 79 0 79 0 79 0 79 "},
      {"arrows", "\x1b[A\x1b[B\x1bOC\x1bOD", "0 72 0 80 0 77 0 75 "},
      {"F1 F4 F5 F10 F12", "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~", "0 59 0 62 0 63 0 68 0 134 "},
      {"F1 to F3 of the Linux console", "\x1b[[A\x1b[[C", "0 59 0 61 "},
      {"Ctrl-Left, Ctrl-End", "\x1b[1;5D\x1b[1;5F", "0 115 0 117 "},
      {"Shift-Tab", "\x1b[Z", "0 15 "},
      {"Alt-x, Alt-A, Alt-1",
       "\x1bx\x1b"
       "A\x1b"
       "1",
       "0 45 0 30 0 120 "},
      {"umlauts and sharp s", "\xc3\xa4\xc3\x96\xc3\x9f", "132 153 225 "},
      {"characters CP437 lacks", "\xe2\x82\xac\xf0\x9f\x98\x80x", "120 "},
      {"unknown sequences", "\x1b[99~\x1b[1;3A\x1bOx\x1b\x1b[A", ""},
      {"control keys", std::string("\x03\r\x7f\x08\t", 5), "3 13 8 8 9 "},
  };
  for (const Case& c : cases) {
    Terminal t;
    t.start({kProbe, "keys"});
    std::string got;
    ASSERT_TRUE(t.read_until(&got, "listening")) << got;
    got.clear();
    t.send(c.bytes + "q");
    ASSERT_TRUE(t.read_until(&got, "end")) << c.what << ": " << got;
    EXPECT_EQ(got.substr(0, got.find("end")), c.codes) << c.what;
    EXPECT_EQ(t.wait(), 0);
  }
  // A lone Esc is the Esc key; Esc Esc is two.
  for (auto [bytes, codes] : {std::pair{"\x1b", "27 "}, std::pair{"\x1b\x1b", "27 27 "}}) {
    Terminal t;
    t.start({kProbe, "keys"});
    std::string got;
    ASSERT_TRUE(t.read_until(&got, "listening"));
    got.clear();
    t.send(bytes);
    std::this_thread::sleep_for(200ms);
    t.send("q");
    ASSERT_TRUE(t.read_until(&got, "end"));
    EXPECT_EQ(got.substr(0, got.find("end")), codes);
  }
}

// After a key poll the terminal is in raw mode; a wait for Enter must still
// wait for Enter, not end on the first empty read.
TEST(Terminal, WaitForEnterAfterAKeyPollWaits) {
  Terminal t;
  t.start({kProbe, "pollenter"});
  std::string got;
  ASSERT_TRUE(t.read_until(&got, "polled"));
  EXPECT_FALSE(t.read_until(&got, "entered", 300)) << "the wait ended by itself";
  t.send("x");
  EXPECT_FALSE(t.read_until(&got, "entered", 300)) << "a key other than Enter ended the wait";
  t.send("\r");
  EXPECT_TRUE(t.read_until(&got, "entered")) << got;
  EXPECT_EQ(t.wait(), 0);
}

// A raster converter polls the keyboard while it sends a band: extended
// keys and characters waiting in the terminal stop nothing, and the file
// comes out whole, the same as without a terminal.
TEST(Terminal, ExtendedKeysDuringBandOutputStopNothing) {
  ASSERT_TRUE(zevtest::file_exists(zevtest::progdir() + "/pivel")) << "pivel is missing from the build";
  auto prepare = [](const TempDir& dir) {
    dir.copy_from_progdir("pivel");
    dir.write("start.inf", "1\r\n");
    dir.write("table.inf", "640\r\n448\r\n200\r\n150\r\n0\r\n");
    dir.write("zev.tmp", "L\r\n0\r\n0\r\n200\r\n150\r\nK\r\n100\r\n75\r\n50\r\n\r\n");
  };
  TempDir plain;
  prepare(plain);
  auto r = zevtest::run({plain.file("pivel")}, plain.path(), "", {{"ZEVANORT_PAGE_MEMORY", ""}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string whole = plain.read("pcx.tmp");
  ASSERT_GT(whole.size(), 128u);

  const std::string keys = "\x1b[5~\x1b[6~\x1b[3~\x1b[H\x1b[F\x1bOP\x1b[24~\x1bx\xc3\xa4";
  TempDir dir;
  prepare(dir);
  Terminal t;
  t.start({dir.file("pivel")}, dir.path(), keys);
  std::string got;
  t.read_until(&got, "\x01", 5000);  // to its end
  EXPECT_EQ(t.wait(), 0);
  EXPECT_EQ(got.find("Druck abgebrochen"), std::string::npos) << got;
  EXPECT_TRUE(dir.read("pcx.tmp") == whole) << "the file differs from the one made without keys";
}

}  // namespace
