#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>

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

// Value lines read and converted in one pass give the line and the number
// of the separate conversion, bit for bit, for every spread of figures
// around the point (runs of eight and more included), the neighbours of the
// figures in the character set, and lines near the end of the buffer.
TEST(TextFile, ValueLinesConvertAsTheirText) {
  std::vector<std::string> texts = {"0",
                                    "12.5",
                                    "  12.5",
                                    "12.5 ",
                                    "12,5",
                                    ".5",
                                    "5.",
                                    ".",
                                    "-",
                                    "+3.25",
                                    "-0.00",
                                    "1e5",
                                    "/1",
                                    "1:",
                                    "1/2",
                                    "9:.5",
                                    "12345678.5",
                                    "1.12345678",
                                    "1234567.1234567",
                                    "12345678.12345678",
                                    "123456789012345",
                                    "1234567890123456",
                                    "00000000001.5",
                                    "1.\x80",
                                    "\xB0.5",
                                    "-.75",
                                    ""};
  std::mt19937_64 gen(11);
  for (int i = 0; i < 5000; ++i) {
    std::string t = gen() % 4 == 0 ? "-" : "";
    const int whole = static_cast<int>(gen() % 10), fraction = static_cast<int>(gen() % 10);
    for (int d = 0; d < whole; ++d) t += static_cast<char>('0' + gen() % 10);
    if (gen() % 5 != 0) t += '.';
    for (int d = 0; d < fraction; ++d) t += static_cast<char>('0' + gen() % 10);
    if (gen() % 10 == 0) {
      const char c = static_cast<char>(gen() % 128);  // no line end, no Ctrl-Z
      t += c == '\r' || c == '\n' || c == rt::kCtrlZ ? 'x' : c;
    }
    texts.push_back(t);
  }
  std::string bytes;
  for (const auto& t : texts) bytes += t + "\r\n";
  const std::vector<std::string> lines = read_all(bytes, 255);
  zevtest::TempDir dir;
  dir.write("v.txt", bytes);
  zevtest::InDir in_dir(dir.path());
  ASSERT_TRUE(in_dir.ok());
  rt::TextFile f;
  ASSERT_EQ(rt::text_reset(f, "V.TXT"), 0);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    double v = 0, want = 0;
    bool ok = false;
    ASSERT_EQ(std::string(rt::text_real(f, 255, &v, &ok)), lines[i]) << i;
    const bool want_ok = rt::val_real_general(lines[i], &want);
    EXPECT_EQ(ok, want_ok) << '"' << lines[i] << '"';
    if (ok && want_ok) {
      EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << '"' << lines[i] << '"';
    }
  }
  rt::text_close(f);
}

TEST(TextFile, MissingFileGivesDosCode) {
  zevtest::TempDir dir;
  rt::TextFile f;
  EXPECT_EQ(rt::text_reset(f, dir.path() + "/nothere.txt"), 2);
  EXPECT_EQ(rt::text_reset(f, dir.path() + "/nodir/x.txt"), 3);
}

}  // namespace
