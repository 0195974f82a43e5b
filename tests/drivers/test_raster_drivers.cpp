// The TIFF and PCX drivers: headers, line data and the page always holding
// its height of lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "device/adi_contract.h"
#include "driver_test.h"

using namespace drvtest;

namespace {

// A line transfer: AX = ink count, the buffer's bytes (the far region is as
// long as the buffer, so garbage behind the count is visible to the driver).
struct Line {
  uint16_t ax;
  std::string bytes;
};
const Line kBlank{0, ""};

struct Page {
  uint16_t width, height;
  std::vector<Line> lines;
  bool abort_after = false;
  uint16_t first_number = 1;  // line number (DX) of the first transfer
};

// Raster start, the lines, an optional abort, raster end. Answers the AX of
// the start.
uint16_t run_raster(const Page& p, std::string* screen = nullptr) {
  testing::internal::CaptureStdout();
  dos::Regs r = call(adi::kRasterInt, adi::kRStart, 1, p.width, p.height);
  std::vector<uint8_t> buf((p.width + 7) / 8 + 8, 0);
  uint16_t seg = dos::far_register(buf.data(), static_cast<uint32_t>(buf.size()));
  uint16_t n = p.first_number;
  for (const Line& l : p.lines) {
    std::fill(buf.begin(), buf.end(), 0);
    std::copy(l.bytes.begin(), l.bytes.end(), buf.begin());
    call(adi::kRasterInt, l.ax, 0, seg, n++);
  }
  if (p.abort_after) call(adi::kRasterInt, adi::kRAbort);
  call(adi::kRasterInt, adi::kREnd);
  dos::far_unregister(seg);
  std::string out = testing::internal::GetCapturedStdout();
  if (screen) *screen = out;
  return r.ax;
}

// A page, the file the driver makes of it after its header, and what the
// screen shows.
struct PageCase {
  const char* name;
  Page page;
  std::string data;
  std::string screen;
};

// Each case's page through a freshly installed driver (install), which
// writes the file at path after a header of that many bytes.
void expect_pages(const std::vector<PageCase>& cases, void (*install)(), const std::string& path, size_t header) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install();
    std::string screen;
    EXPECT_EQ(run_raster(c.page, &screen), 1);
    std::string f = zevtest::read_file(path);
    ASSERT_GE(f.size(), header);
    EXPECT_EQ(f.substr(header), c.data);
    EXPECT_EQ(screen, c.screen);
  }
}

std::vector<Line> blank_lines(size_t n) { return std::vector<Line>(n, kBlank); }

std::string rep(size_t n, char c) { return std::string(n, c); }

// The 186-byte header of a 300 x 225 page, from the directory table.
const std::string kTiff300x225 =
    hex("4949 2A00 08000000 0D00"
        "FD00 0300 01000000 01000000"
        "FF00 0300 01000000 01000000"
        "0001 0300 01000000 2C010000"
        "0101 0300 01000000 E1000000"
        "0201 0300 01000000 01000000"
        "0301 0300 01000000 01000000"
        "0601 0300 01000000 00000000"
        "0701 0300 01000000 01000000"
        "1101 0400 01000000 BA000000"
        "1501 0300 01000000 01000000"
        "1A01 0500 01000000 AA000000"
        "1B01 0500 01000000 B2000000"
        "1C01 0300 01000000 01000000"
        "00000000"
        "2C010000 01000000"
        "2C010000 01000000");

class TiffDriver : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    drv_tiff::install();
  }
};

TEST_F(TiffDriver, BlankPageOf300x225Is8736Bytes) {
  ASSERT_EQ(kTiff300x225.size(), 186u);
  EXPECT_EQ(run_raster({300, 225, blank_lines(225)}), 1);
  EXPECT_EQ(file("TIFF.TMP"), kTiff300x225 + rep(225 * 38, 0));
}

TEST_F(TiffDriver, SizeAtOffsets42And54) {
  run_raster({300, 1000, {}});
  std::string f = file("TIFF.TMP");
  ASSERT_GE(f.size(), 186u);
  EXPECT_EQ(f.substr(42, 4), hex("2C01 0000"));
  EXPECT_EQ(f.substr(54, 4), hex("E803 0000"));
  std::string expect = kTiff300x225;
  expect.replace(54, 2, hex("E803"));
  EXPECT_EQ(f.substr(0, 186), expect);
}

TEST_F(TiffDriver, LineData) {
  const std::string ink2 = hex("8001") + rep(10, '\xAA');  // garbage behind the count
  const std::vector<PageCase> cases = {
      {"ink bytes, then zeros whatever the buffer holds",
       {300, 2, {{2, ink2}, {0, "\xFF\xFF"}}},
       hex("8001") + rep(36, 0) + rep(38, 0),
       ""},
      {"a count past the line takes one line", {16, 2, {{100, "\x12\x34\x56"}, kBlank}}, hex("1234 0000"), ""},
      {"a last partial byte", {9, 1, {{2, "\x01\x80"}}}, hex("0180"), ""},
      {"fewer lines are padded blank", {300, 225, blank_lines(10)}, rep(225 * 38, 0), ""},
      {"ink then missing lines", {8, 4, {{1, "\xF0"}}}, hex("F0 00 00 00"), ""},
      {"abort, then the rest blank at raster end", {8, 3, {{1, "\x0F"}}, true}, hex("0F 00 00"), "Druck abgebrochen\n"},
      {"lines past the height are dropped", {8, 2, {{1, "\x01"}, {1, "\x02"}, {1, "\x03"}}}, hex("01 02"), ""},
      {"lines left out before a line are blank, so it lands in its place",
       {8, 4, {{1, "\xF0"}}, false, 3},
       hex("00 00 F0 00"),
       ""},
  };
  expect_pages(
      cases, [] { drv_tiff::reset(), drv_tiff::install(); }, dir.file("TIFF.TMP"), 186);
}

// A buffer address that names no memory counts as a blank line.
TEST_F(TiffDriver, UnknownBufferIsBlank) {
  call(adi::kRasterInt, adi::kRStart, 1, 16, 1);
  call(adi::kRasterInt, 2, 0, 999, 1);
  call(adi::kRasterInt, adi::kREnd);
  EXPECT_EQ(file("TIFF.TMP").substr(186), hex("0000"));
}

// The page needs width x height + 186 bytes free (67686 for 300 x 225),
// compared in full, not modulo 65536. Short of it the start is refused and
// no file is left.
TEST_F(TiffDriver, FreeSpaceOfTheCurrentDrive) {
  struct Case {
    const char* free;
    uint16_t answer;
  } cases[] = {{"67686", 1}, {"67685", 0}, {"3000", 0}, {"1000", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free);
    drv_tiff::reset();
    std::string drives = "C=/;D=" + dir.path() + ":1457664:" + c.free;
    setenv("ZEVANORT_DRIVES", drives.c_str(), 1);
    dos::reset();
    ASSERT_EQ(dos::disk_free(0), std::stoi(c.free));
    drv_tiff::install();
    EXPECT_EQ(run_raster({300, 225, blank_lines(225)}), c.answer);
    EXPECT_EQ(zevtest::file_exists(dir.file("TIFF.TMP")), c.answer == 1);
    if (c.answer == 1) {
      EXPECT_EQ(file("TIFF.TMP").size(), 8736u);
    }
    dos::erase("TIFF.TMP");
  }
  unsetenv("ZEVANORT_DRIVES");
  dos::reset();
}

// The 128-byte header of a 300 x 225 page.
const std::string kPcx300x225 =
    hex("0A 05 01 01 0000 0000 2B01 E000 2C01 E100"
        "000000 FFFFFF" +
        rep(42 * 2, '0') + "00 01 2600 0000" + rep(58 * 2, '0'));

class PcxDriver : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    drv_pcx::install();
  }
};

TEST_F(PcxDriver, Header) {
  ASSERT_EQ(kPcx300x225.size(), 128u);
  EXPECT_EQ(run_raster({300, 225, blank_lines(225)}), 1);
  std::string f = file("pcx.tmp");
  EXPECT_EQ(f.substr(0, 128), kPcx300x225);
  std::string blank;
  for (int i = 0; i < 225; ++i) blank += hex("E6FF");
  EXPECT_EQ(f.substr(128), blank);

  drv_pcx::reset();
  drv_pcx::install();
  run_raster({801, 3, {}});  // 101 bytes a line
  EXPECT_EQ(file("pcx.tmp").substr(8, 8), hex("2003 0200 2103 0300"));
  EXPECT_EQ(file("pcx.tmp").substr(66, 2), hex("6500"));
}

TEST_F(PcxDriver, RunLengthEncoding) {
  const std::vector<PageCase> cases = {
      {"blank line of 38 bytes", {300, 1, {kBlank}}, hex("E6FF"), ""},
      {"one pixel at x = 0", {300, 1, {{1, "\x80"}}}, hex("7F E5FF"), ""},
      {"38 bytes of 0Fh", {300, 1, {{38, rep(38, 0x0F)}}}, hex("E6F0"), ""},
      {"a single byte inverted to C0h or more", {300, 1, {{1, "\x01"}}}, hex("C1FE E5FF"), ""},
      {"run of 63 then another byte", {800, 1, {{100, rep(63, 0) + rep(37, 1)}}}, hex("FFFF E5FE"), ""},
      {"exactly 63 ends the line, no count C0h", {504, 1, {kBlank}}, hex("FFFF"), ""},
      {"64 equal bytes: 63 and a single FFh", {512, 1, {kBlank}}, hex("FFFF C1FF"), ""},
      {"126 equal bytes", {1008, 1, {kBlank}}, hex("FFFF FFFF"), ""},
      {"alternating bytes", {32, 1, {{4, hex("00FF00FF")}}}, hex("C1FF 00 C1FF 00"), ""},
      {"bytes behind the count are zero", {300, 1, {{1, "\x80\x55\x55"}}}, hex("7F E5FF"), ""},
      {"runs stop at the line end", {16, 2, {{2, "\x00\x00"}, {2, "\x00\x00"}}}, hex("C2FF C2FF"), ""},
      {"missing lines are encoded blank", {300, 3, {{1, "\x80"}}}, hex("7FE5FF E6FF E6FF"), ""},
      {"abort, then blank lines at raster end", {300, 2, {}, true}, hex("E6FF E6FF"), "Druck abgebrochen\n"},
      {"lines past the height are dropped", {8, 1, {{1, "\x01"}, {1, "\x02"}}}, hex("C1FE"), ""},
      {"lines left out before a line are encoded blank",
       {300, 3, {{1, "\x80"}}, false, 2},
       hex("E6FF 7FE5FF E6FF"),
       ""},
  };
  expect_pages(
      cases, [] { drv_pcx::reset(), drv_pcx::install(); }, dir.file("pcx.tmp"), 128);
}

// A page larger than the 512-byte buffer: every byte of every block arrives.
TEST_F(PcxDriver, LongPageAcrossBlocks) {
  std::vector<Line> ls;
  std::string data;
  for (int i = 0; i < 500; ++i) {
    ls.push_back({2, std::string{static_cast<char>(i & 0x7F), static_cast<char>(0x80)}});
    char w = static_cast<char>(~(i & 0x7F));
    std::string first = (i & 0x7F) <= 0x3F ? std::string("\xC1") + w : std::string(1, w);
    data += first + hex("7F E4FF");
  }
  run_raster({300, 500, ls});
  EXPECT_EQ(file("pcx.tmp").substr(128), data);
}

}  // namespace
