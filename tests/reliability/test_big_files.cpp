// Box files, list files and screen files of a gigabyte (sparse files made
// here): each reader stops at its limits, so time and memory stay small
// whatever the file holds. The bytes a reader took from the host are
// counted by the kernel (/proc/self/io), which shows a file read whole
// however fast the disk is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "platform/graph/graph.h"
#include "support/progtest.h"
#include "ui/boxen.h"
#include "ui/fenster.h"
#include "ui/uitest.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr int64_t kMiB = int64_t{1} << 20;
const std::string M = "\xDC\r\n";

// Bytes this process has read from files and pipes so far.
int64_t bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// Peak resident memory of this process in KB.
long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A sparse file of `size` bytes, NUL everywhere but at the pieces given.
void sparse_file(const std::string& path, int64_t size, const std::vector<std::pair<int64_t, std::string>>& pieces) {
  int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  for (const auto& [at, bytes] : pieces)
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// What one read cost: bytes taken from the host, seconds, memory grown.
struct Cost {
  int64_t bytes = 0;
  double seconds = 0;
  long grown_kb = 0;
};
template <typename F>
Cost measure(F f) {
  const int64_t before = bytes_read();
  const long peak = peak_kb();
  const auto t0 = std::chrono::steady_clock::now();
  f();
  Cost c;
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  c.bytes = bytes_read() - before;
  c.grown_kb = peak_kb() - peak;
  return c;
}

struct BigFiles : ::testing::Test {
  zevtest::TempDir dir;
  zevtest::InDir in_dir{dir.path()};
  void SetUp() override {
    ASSERT_TRUE(in_dir.ok());
    dos::reset();
    heap::set_capacity(0);
    uitest::start_headless();
    boxen::boxen_reset();
  }
  void TearDown() override { dos::reset(); }
};

// Box files and list files (the list unit reads a page as a box): a box at
// the start is found, one that is not there or lies beyond the first
// mebibyte is searched no further than that, and lines of 100 MB are
// passed over without being held.
TEST_F(BigFiles, BoxAndListFilesOfAGigabyte) {
  std::string page1, page2;
  for (int i = 1; i <= 30; ++i) page1 += "DATEI" + std::to_string(i) + ".ZEV\r\n";
  for (int i = 31; i <= 35; ++i) page2 += "DATEI" + std::to_string(i) + ".ZEV\r\n";
  // Lines of 100 MB: ten runs of NUL bytes, each ended by CR LF.
  std::vector<std::pair<int64_t, std::string>> long_lines = {{0, M + "1\r\nerste Zeile\r\n"}};
  for (int i = 1; i <= 10; ++i) long_lines.push_back({i * 100 * kMiB, "\r\n"});
  long_lines.push_back({kGiB - 100, "\r\n" + M + "9\r\nhinten\r\n" + M});

  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, std::string>> pieces;
    const char* number;
    std::vector<std::string> lines;
  } cases[] = {
      {"the box at the start", {{0, M + "7\r\nSieben\r\n\r\nEnde\r\n" + M}}, "7", {"Sieben", "", "Ende"}},
      {"a number the file does not hold", {{0, M + "7\r\nSieben\r\n" + M}}, "8", {}},
      {"a box beyond the first mebibyte", {{0, M + "1\r\neins\r\n" + M}, {2 * kMiB, M + "8\r\nacht\r\n" + M}}, "8", {}},
      {"lines of 100 MB, the box at the end", long_lines, "9", {}},
      {"lines of 100 MB, a box before them", long_lines, "1", {"erste Zeile"}},
      {"page 2 of a list file",
       {{0, M + "1\r\n" + page1 + M + "2\r\n" + page2 + M + "3\r\n"}},
       "2",
       {"DATEI31.ZEV", "DATEI32.ZEV", "DATEI33.ZEV", "DATEI34.ZEV", "DATEI35.ZEV"}},
      {"a page past the end of a list file", {{0, M + "1\r\n" + page1 + M + "2\r\n"}}, "40", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sparse_file(dir.file("big.box"), kGiB, c.pieces);
    const Cost cost = measure([&] { boxen::boxles(c.number, "big.box"); });
    EXPECT_EQ(boxen::box_result, 0);
    // Before the long lines: the run of NUL bytes after "erste Zeile" ends
    // beyond the limit, and the last line looked at is no text.
    EXPECT_EQ(uitest::box_lines(), c.lines);
    EXPECT_LE(cost.bytes, static_cast<int64_t>(boxen::kMaxFileBytes) + 65536);
    EXPECT_LT(cost.seconds, 2.0);
    EXPECT_LT(cost.grown_kb, 4096);
  }
}

// Screen files: a header that claims rows far above and below the screen,
// or a row size far larger than a screen row, in a file of a gigabyte. Only
// the rows that land on the screen are read; a window saved as usual comes
// back whole although a gigabyte of other bytes follows its rows.
TEST_F(BigFiles, ScreenFilesOfAGigabyte) {
  auto header = [](int x1, int y1, int x2, int y2, int size) {
    std::string h(10, '\0');
    const int v[5] = {x1, y1, x2, y2, size};
    for (int i = 0; i < 5; ++i) {
      h[2 * i] = static_cast<char>(v[i] & 0xFF);
      h[2 * i + 1] = static_cast<char>((v[i] >> 8) & 0xFF);
    }
    return h;
  };
  struct Case {
    const char* what;
    std::string head;
    int64_t max_bytes;  // what the restore may read at most
  } cases[] = {
      {"rows -32768 to 32767 of 65535 bytes", header(0, -32768, 639, 32767, 65535), 65536},
      {"rows 0 to 32767 of 65535 bytes", header(0, 0, 639, 32767, 65535), 481 * 65535 + 65536},
      {"rows -100 to 32767 of 3000 bytes", header(-10, -100, 5000, 32767, 3000), 481 * 3000 + 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fenster::saved_area a;
    fenster::save_area(a, 1, 10, 10, 109, 19);
    ASSERT_EQ(fenster::area_result, 0);
    const std::string name = a.file_name;
    sparse_file(dir.file(name), kGiB, {{0, c.head}});
    const Cost cost = measure([&] { fenster::restore_area(a, 1); });
    EXPECT_LE(cost.bytes, c.max_bytes);
    EXPECT_LT(cost.seconds, 2.0);
    EXPECT_LT(cost.grown_kb, 4096);
    EXPECT_FALSE(dir.exists(name));
  }

  // A window saved as usual, its file then grown to a gigabyte.
  for (int y = 0; y < graph::screen_height(); ++y)
    for (int x = 0; x < graph::screen_width(); ++x) graph::put_pixel(x, y, (x * 7 + y * 3) % 16);
  const std::vector<uint8_t> before(graph::framebuffer(),
                                    graph::framebuffer() + graph::screen_width() * graph::screen_height());
  fenster::saved_area a;
  fenster::save_area(a, 1, 0, 0, 639, 479);
  ASSERT_EQ(fenster::area_result, 0);
  ASSERT_EQ(::truncate(dir.file(a.file_name).c_str(), kGiB), 0);
  graph::set_fill_style_solid(4);
  graph::bar(0, 0, 639, 479);
  const Cost cost = measure([&] { fenster::restore_area(a, 1); });
  EXPECT_EQ(fenster::area_result, 0);
  EXPECT_TRUE(std::memcmp(graph::framebuffer(), before.data(), before.size()) == 0) << "the window came back";
  EXPECT_LE(cost.bytes, 480 * 65536);
  EXPECT_LT(cost.seconds, 2.0);
}

}  // namespace
