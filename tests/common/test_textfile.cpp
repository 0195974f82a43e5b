#include <gtest/gtest.h>
#include <unistd.h>

#include "common/textfile.h"
#include "support/progtest.h"

namespace {

// Reads every line of a file the way the run time does, with the line limit,
// up to the end of the file.
std::vector<std::string> read_all(const std::string& bytes, size_t limit) {
  zevtest::TempDir dir;
  dir.write("t.txt", bytes);
  zevtest::InDir in_dir(dir.path());
  EXPECT_TRUE(in_dir.ok());
  rt::TextFile f;
  EXPECT_EQ(rt::text_reset(f, "T.TXT"), 0);  // found without regard to case
  std::vector<std::string> lines;
  while (!rt::text_eof(f)) lines.push_back(rt::text_readln(f, limit));
  lines.push_back(rt::text_readln(f, limit));  // past the end: empty
  rt::text_close(f);
  return lines;
}

TEST(TextFile, LineEndsLimitsAndCtrlZ) {
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    size_t limit;
    V lines;
  } cases[] = {
      {"a\r\nb\r\n", 255, V{"a", "b", ""}},
      {"a\nb", 255, V{"a", "b", ""}},      // lone LF, no final line end
      {"a\r\n\r\n", 255, V{"a", "", ""}},  // a trailing empty line is a line
      {"abc\x1A"
       "def\r\n",
       255, V{"abc", ""}},                       // Ctrl-Z ends the file
      {"a\r\nb\r\n\x1A", 255, V{"a", "b", ""}},  // the usual end of a DOS text file
      {"a\r\n\x1A\r\nz\r\n", 255, V{"a", ""}},
      {"123456789012345678901234\r\nx\r\n", 20, V{"12345678901234567890", "x", ""}},
      {"", 255, V{""}},
      // Lines across the 64 KB read buffer: a CR at its last byte with the
      // LF in the next fill, and a cut line that runs over the boundary.
      {std::string(65535, 'a') + "\r\nb\r\n" + std::string(65530, 'c') + "\r\n", 20,
       V{std::string(20, 'a'), "b", std::string(20, 'c'), ""}},
      {std::string(65534, 'a') + "\r\n" + std::string(300, 'd') +
           "\x1A"
           "e",
       255, V{std::string(255, 'a'), std::string(255, 'd'), ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.bytes, c.limit), c.lines) << c.bytes;
}

TEST(TextFile, MissingFileGivesDosCode) {
  zevtest::TempDir dir;
  rt::TextFile f;
  EXPECT_EQ(rt::text_reset(f, dir.path() + "/nothere.txt"), 2);
  EXPECT_EQ(rt::text_reset(f, dir.path() + "/nodir/x.txt"), 3);
}

}  // namespace
