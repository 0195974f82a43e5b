// Saved screen areas in memory and in temporary files, free names, and the
// paths where the heap is short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "platform/graph/graph.h"
#include "support/progtest.h"
#include "ui/fenster.h"
#include "ui/uitest.h"

namespace {

namespace fs = std::filesystem;
using fenster::saved_area;

// Copies the pixels, one byte each, row by row, because the framebuffer pointer shows the live
// screen and a test needs the picture as it was before later drawing.
std::vector<uint8_t> screen_copy() {
  const uint8_t* fb = graph::framebuffer();
  return std::vector<uint8_t>(fb, fb + graph::screen_width() * graph::screen_height());
}

// A picture in which every pixel of a row differs from its neighbours.
void draw_pattern() {
  // Going one pixel right adds 7 modulo 16 and one down adds 3, so a picture put back one column
  // or one row off does not match.
  for (int y = 0; y < graph::screen_height(); ++y)
    for (int x = 0; x < graph::screen_width(); ++x) graph::put_pixel(x, y, (x * 7 + y * 3) % 16);
}

void scribble(int x1, int y1, int x2, int y2) {
  graph::set_fill_style_solid(4);
  graph::bar(x1, y1, x2, y2);
}

// The order of the names is whatever the directory gives, so a caller may take element 0 only
// after checking that there is exactly one. Folders starting with "fen" count too.
std::vector<std::string> temp_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.rfind("fen", 0) == 0) names.push_back(n);
  }
  return names;
}

// Bytes as a signed little-endian 16-bit value.
int le16(const std::string& s, size_t at) {
  // Both bytes go through uint8_t first, or a byte of 0x80 or more would be sign-extended and
  // spoil the other half. Bytes 2C 01 give 44 + 256 = 300. The string must reach at + 1.
  return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// in_dir is built from dir.path(), so dir has to be declared before it; destruction runs in
// reverse and ends in_dir while dir still exists.
struct Fenster : ::testing::Test {
  zevtest::TempDir dir;
  zevtest::InDir in_dir{dir.path()};
  void SetUp() override {
    ASSERT_TRUE(in_dir.ok());
    dos::reset();
    heap::set_capacity(0);
    uitest::start_headless();
    draw_pattern();
  }
  // Runs even when a test stopped at a failed ASSERT, so a small heap capacity never reaches the
  // next test.
  void TearDown() override {
    heap::set_capacity(0);
    dos::reset();
  }
};

TEST_F(Fenster, SaveAndRestoreInBothModes) {
  struct Case {
    const char* name;
    uint8_t to_file;
    int x1, y1, x2, y2;
    uint32_t heap;  // capacity, 0 unlimited
    bool file_mode;
  };
  // With 6 + 4 * 26 = 110 bytes for a row of 201 pixels, the small area of 101 rows needs over
  // 10000 bytes: too much for a heap of 2000, which still has room for one row. The full screen
  // needs about 150000.
  const Case cases[] = {
      {"small area in memory", 0, 100, 50, 300, 150, 0, false},
      {"to_file forces a file", 1, 100, 50, 300, 150, 0, true},
      {"64 KB or more always goes to a file", 0, 0, 0, 639, 479, 0, true},
      {"a heap shorter than the image", 0, 100, 50, 300, 150, 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heap::set_capacity(c.heap);
    // Taken after set_capacity, so the comparison at the end of the round is against the same
    // capacity.
    const uint32_t free_before = heap::max_avail();
    const auto before = screen_copy();
    saved_area a;
    testing::internal::CaptureStdout();
    fenster::save_area(a, c.to_file, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(fenster::area_result, 0);
    EXPECT_EQ(a.file_name.empty(), !c.file_mode);
    if (c.file_mode) {
      // The file: the corners and the row size, then every row.
      EXPECT_EQ(a.buffer, nullptr);
      ASSERT_EQ(temp_files(dir.path()).size(), 1u);
      std::string f = dir.read(temp_files(dir.path())[0]);
      // Four corners of two bytes each fill offsets 0 to 7, the row size stands at 8 and the rows
      // begin at 10.
      int row = le16(f, 8);
      EXPECT_EQ(row, a.size);
      EXPECT_EQ(le16(f, 0), c.x1);
      EXPECT_EQ(le16(f, 2), c.y1);
      EXPECT_EQ(le16(f, 4), c.x2);
      EXPECT_EQ(le16(f, 6), c.y2);
      EXPECT_EQ(f.size(), 10u + static_cast<size_t>(row) * (c.y2 - c.y1 + 1));
    } else {
      EXPECT_NE(a.buffer, nullptr);
      EXPECT_TRUE(temp_files(dir.path()).empty());
    }
    // Without this a restore that did nothing would pass, since the saved picture would still be
    // on the screen.
    scribble(c.x1, c.y1, c.x2, c.y2);
    fenster::restore_area(a, 1);
    // Pushes out pending console output before the capture is read, or a bell could be missed.
    con::flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no bell
    EXPECT_EQ(fenster::area_result, 0);
    EXPECT_TRUE(screen_copy() == before);
    EXPECT_TRUE(temp_files(dir.path()).empty());  // the file is erased
    EXPECT_EQ(a.buffer, nullptr);
    EXPECT_TRUE(a.file_name.empty());
    EXPECT_EQ(heap::max_avail(), free_before);  // everything given back
  }
}

TEST_F(Fenster, HeapTooSmallForOneRowSavesNothing) {
  // Even the way through a file fails here, because the capacity is below the 110 bytes of a
  // single row.
  heap::set_capacity(50);  // a row of 201 pixels needs 6 + 4 * 26 bytes
  const auto before = screen_copy();
  saved_area a;
  testing::internal::CaptureStdout();
  fenster::save_area(a, 0, 100, 50, 300, 150);
  con::flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no bell on this path
  EXPECT_EQ(fenster::area_result, -102);
  EXPECT_TRUE(temp_files(dir.path()).empty());
  scribble(100, 50, 300, 150);
  const auto drawn = screen_copy();
  // A marker that is neither success nor the -102 from the save, so a write by restore_area would
  // show.
  fenster::area_result = 7;
  fenster::restore_area(a, 1);
  EXPECT_TRUE(screen_copy() == drawn);  // nothing put back
  EXPECT_EQ(fenster::area_result, 7);   // and the result left alone
  EXPECT_FALSE(screen_copy() == before);
}

// The inner area is saved from the already scribbled screen, so the windows must be closed in
// reverse order: inner gives back middle, then outer gives back before.
TEST_F(Fenster, TwoOpenWindowsGetTwoFiles) {
  saved_area outer, inner;
  const auto before = screen_copy();
  fenster::save_area(outer, 0, 0, 0, 639, 479);
  scribble(0, 0, 639, 479);
  const auto middle = screen_copy();
  fenster::save_area(inner, 1, 200, 200, 400, 300);
  ASSERT_FALSE(outer.file_name.empty());
  ASSERT_FALSE(inner.file_name.empty());
  EXPECT_NE(outer.file_name, inner.file_name);
  EXPECT_EQ(temp_files(dir.path()).size(), 2u);
  // A colour other than the 4 of scribble, or the inner area would look the same before and after
  // its restore.
  graph::set_fill_style_solid(2);
  graph::bar(200, 200, 400, 300);
  fenster::restore_area(inner, 1);
  EXPECT_TRUE(screen_copy() == middle);
  fenster::restore_area(outer, 1);
  EXPECT_TRUE(screen_copy() == before);
  EXPECT_TRUE(temp_files(dir.path()).empty());
}

TEST_F(Fenster, AnExistingNameIsNeverReused) {
  // Under the headless clock the generator starts alike after every reset,
  // so the first name it will offer can be learnt and then taken beforehand:
  // by a file, or by a folder that cannot be opened as a file.
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "file");
    // Each temp_name call moves the generator on, so it is reset again before every step that must
    // meet the first name.
    fenster::fenster_reset();
    const std::string first = fenster::temp_name("fen*.tmp");
    fenster::fenster_reset();
    ASSERT_EQ(fenster::temp_name("fen*.tmp"), first);  // the same start again
    fenster::fenster_reset();
    if (folder) fs::create_directory(dir.file(first));
    else dir.write(first, "keep");
    saved_area a;
    fenster::save_area(a, 1, 10, 10, 20, 20);
    EXPECT_EQ(fenster::area_result, 0);
    EXPECT_NE(a.file_name, first);
    EXPECT_EQ(a.file_name.substr(0, 3), "fen");
    if (!folder) {
      EXPECT_EQ(dir.read(first), "keep");
    }
    fenster::restore_area(a, 1);
    // Removes the file or the empty folder, as the next round learns the same name and must find
    // it free.
    fs::remove(dir.file(first));
  }
}

TEST_F(Fenster, NamesOfTheTemplateForm) {
  fs::create_directory(dir.file("SUB"));
  struct Case {
    const char* templ;
    std::string prefix, suffix;
  };
  // The name part gives at most three characters before the five digits, which keeps it within the
  // eight of a DOS name: "fen*.tmp" becomes fen, five digits and .tmp, 12 characters.
  const Case cases[] = {{"fen*.tmp", "fen", ".tmp"}, {"SUB\\listen.x", "SUB\\lis", ".x"}, {"ab", "ab", ""}};
  for (const Case& c : cases) {
    std::string n = fenster::temp_name(c.templ);
    ASSERT_EQ(n.size(), c.prefix.size() + 5 + c.suffix.size()) << n;
    EXPECT_EQ(n.substr(0, c.prefix.size()), c.prefix);
    EXPECT_EQ(n.substr(n.size() - c.suffix.size()), c.suffix);
    for (size_t i = c.prefix.size(); i < c.prefix.size() + 5; ++i) EXPECT_TRUE(isdigit(n[i])) << n;
  }
  // Two calls in a row differ although no file was created in between.
  EXPECT_NE(fenster::temp_name("fen*.tmp"), fenster::temp_name("fen*.tmp"));
  EXPECT_FALSE(fenster::file_exists(""));
  dir.write("DA.TXT", "x");
  EXPECT_TRUE(fenster::file_exists("da.txt"));
  EXPECT_FALSE(fenster::file_exists("weg.txt"));
}

TEST_F(Fenster, RestoreFromMissingOrShortFile) {
  // Missing: the open error, no bell, nothing drawn.
  saved_area a;
  fenster::save_area(a, 1, 10, 10, 109, 19);
  scribble(10, 10, 109, 19);
  const auto scribbled = screen_copy();
  fs::remove(dir.file(a.file_name));
  testing::internal::CaptureStdout();
  fenster::restore_area(a, 1);
  con::flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // 2 is the DOS error for a file not found.
  EXPECT_EQ(fenster::area_result, 2);
  EXPECT_TRUE(screen_copy() == scribbled);
  EXPECT_TRUE(a.file_name.empty());

  // Short: the rows read stay on the screen, the file goes.
  draw_pattern();
  const auto saved = screen_copy();
  fenster::save_area(a, 1, 10, 10, 109, 19);
  scribble(10, 10, 109, 19);
  std::string f = dir.read(a.file_name);
  int row = le16(f, 8);
  // Keeps the 10 bytes of the header and three whole rows, so only y 10, 11 and 12 can come back;
  // hence the limit of 13 below.
  dir.write(a.file_name, f.substr(0, 10 + 3 * row));
  // Copied because restore_area empties a.file_name, and the name is needed afterwards to look for
  // the file.
  std::string name = a.file_name;
  fenster::restore_area(a, 1);
  EXPECT_NE(fenster::area_result, 0);
  EXPECT_FALSE(dir.exists(name));
  const auto after = screen_copy();
  const int w = graph::screen_width();
  for (int y = 10; y <= 19; ++y) {
    // Compares the 100 pixels from x 10 to 109. A row still scribbled is one colour throughout and
    // cannot equal a row of the pattern.
    bool restored = std::memcmp(&after[y * w + 10], &saved[y * w + 10], 100) == 0;
    EXPECT_EQ(restored, y < 13) << "row " << y;
  }
}

}  // namespace
