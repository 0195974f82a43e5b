// The list unit on recorded drawing operations, with fed keys and a fed
// mouse: paging across pages, the last short page, the scroll column and
// its held repeat, clicks on rows, two lists sharing the page, and lists
// whose file is missing, unwritten or too long a name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "support/progtest.h"
#include "ui/boxen.h"
#include "ui/feed.h"
#include "ui/listbox.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

using listbox::list_chosen;
using screen::list_cursor_row;
using screen::list_top;

constexpr int X = 100, Y = 100;  // rows from y 100, 16 high; entry column to x 212, scroll column to 228

std::string name_of(int i) { return (i < 10 ? "E0" : "E") + std::to_string(i); }

// A list file of n entries E01, E02, ... in pages of 30; answers the pages.
int write_list(const zevtest::TempDir& dir, const std::string& file, int n) {
  std::string s;
  int page = 0;
  do {
    s += "\xDC\r\n" + std::to_string(++page) + "\r\n";
    for (int i = 30 * (page - 1) + 1; i <= n && i <= 30 * page; ++i) s += name_of(i) + "\r\n";
  } while (30 * page < n);
  s += "\xDC\r\n" + std::to_string(page + 1) + "\r\n";
  dir.write(file, s);
  return page;
}

class ListUnit : public ::testing::Test {
 protected:
  zevtest::TempDir dir;
  zevtest::InDir in{dir.path()};

  void SetUp() override {
    uitest::start_headless();
    listbox::listbox_reset();
    uitest::feed_mouse({});
  }
  void TearDown() override { graph::record(false); }

  void open(int L, const std::string& file, int pages, int x = X, int y = Y, uint8_t fixed = 1) {
    listbox::list_current = static_cast<uint8_t>(L);
    listbox::list_x[L] = static_cast<int16_t>(x);
    listbox::list_y[L] = static_cast<int16_t>(y);
    listbox::list_file[L] = file;
    listbox::list_pages[L] = static_cast<uint8_t>(pages);
    listbox::list_first_page[L] = 1;
    listbox::list_open(fixed);
    listbox::list_poll();
  }
  void open_entries(int n) { open(1, "dat.lst", write_list(dir, "dat.lst", n)); }

  // A key as the dialog passes it on, then the pass that changes the page.
  void keys(const std::string& seq) {
    std::istringstream in(seq);
    for (std::string t; in >> t;) {
      size_t star = t.find('*');
      int n = star == std::string::npos ? 1 : std::stoi(t.substr(star + 1));
      std::string k = t.substr(0, star);
      uint8_t scan = k == "D" ? 80 : k == "U" ? 72 : k == "PD" ? 81 : k == "PU" ? 73 : 0;
      for (int i = 0; i < n; ++i) {
        if (scan) uitest::feed_keys({0, scan});
        else uitest::feed_keys({13});
        screen::poll_key();
        listbox::list_poll();
        listbox::list_poll();
      }
    }
  }
  // The entry under the cursor.
  std::string at(int L = 1) const { return boxen::box_text.lines[list_top[L] + list_cursor_row[L]]; }

  // A press seen by the dialog's last mouse read, released at (rx, ry);
  // the dialog reads the mouse again at the end of its pass.
  // The clock goes on from click to click.
  void click(int x, int y, int rx, int ry) {
    screen::maus_x = static_cast<int16_t>(x);
    screen::maus_y = static_cast<int16_t>(y);
    screen::maus_buttons = 1;
    uitest::queue_mouse({{rx, ry, 0}});
    listbox::list_poll();
    screen::maus_read();
    listbox::list_poll();
  }
  void click(int x, int y) { click(x, y, x, y); }
};

// Row r's middle and the entry column's middle.
int row_y(int r) { return Y + 16 * (r - 1) + 8; }
constexpr int kEntryX = 150;

TEST_F(ListUnit, KeysAcrossPages) {
  struct Case {
    const char* keys;
    const char* entry;
    int top, row, page;
  };
  // 65 entries: pages of 30, 30 and 5.
  const Case cases[] = {
      {"", "E01", 0, 1, 0},
      {"D*8", "E09", 0, 9, 0},
      {"D*9", "E10", 1, 9, 0},
      {"D*12 U*9", "E04", 3, 1, 0},
      {"D*29", "E30", 21, 9, 0},
      {"D*30", "E31", 0, 1, 1},     // down on the last row of a full page
      {"D*30 U", "E30", 21, 9, 0},  // up on the first row of a page
      {"D*27 PD", "E34", 0, 4, 1},  // page down from entry 28
      {"PD*5", "E31", 0, 1, 1},
      {"D*35 PU", "E30", 21, 9, 0},
      {"D*31 PU", "E26", 21, 5, 0},
      {"U", "E01", 0, 1, 0},  // the first entry stays
      {"PU", "E01", 0, 1, 0},
      {"D*3 PU", "E01", 0, 1, 0},
      {"D*64", "E65", 0, 5, 2},
      {"D*64 D", "E65", 0, 5, 2},  // the last entry stays
      {"D*64 PD", "E65", 0, 5, 2},
      {"D*60 D*9", "E65", 0, 5, 2},  // the short last page holds the cursor on rows 1 to 5
      {"D*59 PD", "E65", 0, 5, 2},   // a page down onto the short page stops on its last entry
      {"D*64 U*5", "E60", 21, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    open_entries(65);
    keys(c.keys);
    EXPECT_EQ(at(), c.entry);
    EXPECT_EQ(list_top[1], c.top);
    EXPECT_EQ(list_cursor_row[1], c.row);
    EXPECT_EQ(listbox::list_page_offset[1], c.page);
    EXPECT_EQ(screen::key, screen::kNoKey);
  }
}

TEST_F(ListUnit, EnterChoosesTheCursorEntry) {
  open_entries(40);
  keys("D*31");
  EXPECT_EQ(list_chosen[1], "");
  keys("E");  // Enter
  EXPECT_EQ(list_chosen[1], "E32");
  open(1, "dat.lst", 2);  // opening again forgets it
  EXPECT_EQ(list_chosen[1], "");
}

TEST_F(ListUnit, LayoutAndWhatAPassDraws) {
  graph::record(true);
  open_entries(65);
  // The grey frame, the scroll column's lines, six chevrons of two thick
  // strokes, the nine rows, the thumb at the top and the cursor on row 1.
  EXPECT_EQ(uitest::ops("bar")[0].args, (std::vector<int>{99, 99, 229, 245, 7}));
  std::vector<std::vector<int>> thin;
  int thick = 0;
  for (const graph::Op& op : uitest::ops("line")) {
    if (op.args[5] == 3) ++thick;
    else if (op.args[4] == 0 && op.args[0] == 212) thin.push_back({op.args[0], op.args[1], op.args[2], op.args[3]});
  }
  EXPECT_EQ(thin, (std::vector<std::vector<int>>{{212, 100, 212, 244},
                                                 {212, 116, 228, 116},
                                                 {212, 228, 228, 228},
                                                 {212, 132, 228, 132},
                                                 {212, 212, 228, 212}}));
  EXPECT_EQ(thick, 12);
  std::vector<graph::Op> texts;
  for (const graph::Op& op : uitest::ops("text"))
    if (op.args[0] == 108) texts.push_back(op);
  ASSERT_EQ(texts.size(), 9u);
  for (int r = 1; r <= 9; ++r) {
    EXPECT_EQ(texts[r - 1].text, name_of(r));
    EXPECT_EQ(texts[r - 1].args[0], 108);
    EXPECT_EQ(texts[r - 1].args[1], Y + 16 * (r - 1) + 4);
  }
  auto thumb = [] {  // the last one drawn
    std::vector<int> last;
    for (const graph::Op& op : uitest::ops("bar"))
      if (op.args[4] == 8) last = op.args;
    return last;
  };
  EXPECT_EQ(thumb(), (std::vector<int>{213, 132, 227, 147, 8}));
  auto red = [] {
    std::vector<std::vector<int>> v;
    for (const graph::Op& op : uitest::ops("rectangle"))
      if (op.args[4] == 4) v.push_back({op.args[0], op.args[1], op.args[2], op.args[3]});
    return v;
  };
  EXPECT_EQ(red(), (std::vector<std::vector<int>>{{101, 101, 211, 115}}));

  // A pass with no input draws nothing.
  graph::clear_recorded();
  listbox::list_poll();
  EXPECT_TRUE(graph::recorded().empty());
  // A move inside the window draws the thumb and the cursor, not the rows.
  keys("D");
  EXPECT_TRUE(uitest::ops("text").empty());
  EXPECT_EQ(red(), (std::vector<std::vector<int>>{{101, 117, 211, 131}}));
  // Scrolling redraws the rows, and so does a page change, once.
  keys("D*7");
  EXPECT_TRUE(uitest::ops("text").empty());
  keys("D");
  EXPECT_EQ(uitest::ops("text").size(), 9u);
  keys("D*20");
  graph::clear_recorded();
  keys("D");
  EXPECT_EQ(at(), "E31");
  EXPECT_EQ(uitest::ops("text").size(), 9u);
  // The thumb stands at the entry's place among all 65, over four rows.
  graph::clear_recorded();
  keys("D*2");
  EXPECT_EQ(thumb(), (std::vector<int>{213, 132 + 32, 227, 147 + 32, 8}));  // entry 33 of 65
  graph::clear_recorded();
  keys("D*40");
  EXPECT_EQ(thumb(), (std::vector<int>{213, 132 + 64, 227, 147 + 64, 8}));  // the last
}

TEST_F(ListUnit, OneEntryKeepsTheThumbAtTheTop) {
  graph::record(true);
  open_entries(1);
  keys("D U");
  for (const graph::Op& op : uitest::ops("bar"))
    if (op.args[4] == 8) {
      EXPECT_EQ(op.args[1], 132);
    }
  EXPECT_EQ(at(), "E01");
}

TEST_F(ListUnit, ClicksOnRows) {
  struct Case {
    const char* what;
    int entries;
    int px, py, rx, ry;
    int row;
    const char* clicked;
  };
  // A click selects the row it is released on (also the cursor's row) and
  // chooses nothing.
  const Case cases[] = {
      {"a row moves the cursor there", 65, kEntryX, row_y(3), kEntryX, row_y(3), 3, "E03"},
      {"the cursor row is selected, not chosen", 65, kEntryX, row_y(1), kEntryX, row_y(1), 1, "E01"},
      {"the release counts", 65, kEntryX, row_y(3), kEntryX, row_y(5), 5, "E05"},
      // A release that finds no row changes nothing.
      {"released beside the rows", 65, kEntryX, row_y(3), 300, row_y(3), 1, ""},
      {"released in the scroll column", 65, kEntryX, row_y(3), 220, row_y(3), 1, ""},
      {"released on a row border", 65, kEntryX, row_y(3), kEntryX, Y + 32, 1, ""},
      {"released below the list", 65, kEntryX, row_y(3), kEntryX, 300, 1, ""},
      {"released below the last entry", 5, kEntryX, row_y(2), kEntryX, row_y(7), 1, ""},
      {"a press below the last entry is not taken", 5, kEntryX, row_y(7), kEntryX, row_y(7), 1, ""},
      {"a press on the frame is not taken", 65, X, row_y(3), X, row_y(3), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    open_entries(c.entries);
    click(c.px, c.py, c.rx, c.ry);
    EXPECT_EQ(list_cursor_row[1], c.row);
    EXPECT_EQ(listbox::list_clicked[1], c.clicked);
    EXPECT_EQ(list_chosen[1], "");
  }
}

// Two presses on the same entry within half a second choose it; slower, or
// on another entry, or with the list opened anew between them, they only
// select.
TEST_F(ListUnit, DoubleClicks) {
  struct Case {
    const char* what;
    int second_row;
    uint32_t pause_ms;
    bool reopen;
    const char* chosen;
  };
  const Case cases[] = {
      {"the same entry at once", 8, 0, false, "E08"},     {"the same entry after 500 ms", 8, 500, false, "E08"},
      {"the same entry after 501 ms", 8, 501, false, ""}, {"another entry", 9, 0, false, ""},
      {"the list opened anew between", 8, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    open_entries(65);
    keys("D*4");  // window top 0, cursor on E05
    click(kEntryX, row_y(8));
    EXPECT_EQ(listbox::list_clicked[1], "E08");
    EXPECT_EQ(list_chosen[1], "");
    listbox::list_clicked[1].clear();
    if (c.pause_ms) clk::delay_ms(c.pause_ms);
    if (c.reopen) open_entries(65);
    click(kEntryX, row_y(c.second_row));
    EXPECT_EQ(list_chosen[1], c.chosen);
    EXPECT_EQ(listbox::list_double[1], *c.chosen != 0);
    EXPECT_EQ(listbox::list_clicked[1], *c.chosen ? "" : c.second_row == 8 ? "E08" : "E09");
  }
  // Enter chooses too, and is no double click.
  SetUp();
  open_entries(65);
  click(kEntryX, row_y(2));
  click(kEntryX, row_y(2));
  ASSERT_TRUE(listbox::list_double[1]);
  keys("E");
  EXPECT_EQ(list_chosen[1], "E02");
  EXPECT_FALSE(listbox::list_double[1]);
}

TEST_F(ListUnit, ScrollColumnRepeatsWhileHeld) {
  struct Case {
    int y;
    const char* entry;
  };
  // From entry 40 (page 2, window top 1, row 9): each cell's key.
  const Case cases[] = {
      {Y + 4, "E39"},    // up arrow
      {Y + 24, "E34"},   // page up
      {Y + 70, "E40"},   // the track does nothing
      {Y + 120, "E46"},  // page down
      {Y + 140, "E41"},  // down arrow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    SetUp();
    open_entries(65);
    keys("D*39");
    ASSERT_EQ(at(), "E40");
    uitest::feed_mouse({});
    click(220, c.y, 220, c.y);
    EXPECT_EQ(at(), c.entry);
    EXPECT_EQ(uitest::delays(), (std::vector<uint32_t>{500}));
  }
  // Held on the down arrow: one entry after half a second, then one a pass.
  SetUp();
  open_entries(65);
  screen::maus_x = 220;
  screen::maus_y = Y + 140;
  screen::maus_buttons = 1;
  for (const char* want : {"E02", "E03", "E04"}) {
    listbox::list_poll();
    EXPECT_EQ(at(), want);
  }
  EXPECT_EQ(uitest::delays(), (std::vector<uint32_t>{500}));
  screen::maus_buttons = 0;
  listbox::list_poll();
  EXPECT_FALSE(listbox::list_repeat[1]);
  screen::maus_buttons = 1;
  listbox::list_poll();  // a new press waits again
  EXPECT_EQ(uitest::delays(), (std::vector<uint32_t>{500, 500}));
  EXPECT_EQ(at(), "E05");
}

TEST_F(ListUnit, TwoListsShareThePage) {
  write_list(dir, "verz.lst", 3);
  open(2, "verz.lst", 1, 300, Y);
  open_entries(65);
  keys("D*3");
  listbox::list_current = 2;
  listbox::list_poll();
  EXPECT_EQ(boxen::box_text.count, 3);
  keys("D");
  EXPECT_EQ(list_cursor_row[2], 2);
  // A press inside list 1 makes it current; its window and cursor stayed.
  click(kEntryX, row_y(4));
  EXPECT_EQ(listbox::list_current, 1);
  EXPECT_EQ(listbox::list_clicked[1], "E04");
  EXPECT_EQ(boxen::box_text.count, 30);
}

TEST_F(ListUnit, AListWithoutPagesShowsNothingAndReadsNothing) {
  write_list(dir, "dat.lst", 3);  // an old list file stays unread
  graph::record(true);
  open(1, "dat.lst", 0);
  for (const graph::Op& op : uitest::ops("text")) EXPECT_EQ(op.text, "");
  EXPECT_EQ(boxen::box_text.count, 0);
  keys("D PD U E");
  click(kEntryX, row_y(1));
  EXPECT_EQ(list_cursor_row[1], 1);
  EXPECT_EQ(list_chosen[1], "");
  EXPECT_EQ(listbox::list_page_offset[1], 0);
}

// A list file changed behind the list's back: pages shorter than 30 entries
// or missing before the last one the list knows of. Paging through them
// keeps the cursor on a row of the list.
TEST_F(ListUnit, DamagedListFileKeepsTheCursorInTheList) {
  struct Case {
    const char* what;
    std::string file;
    int pages;
    const char* keys;
    std::string later = "";
  };
  auto page = [](int n, int entries) {
    std::string s = "\xDC\r\n" + std::to_string(n) + "\r\n";
    for (int i = 1; i <= entries; ++i) s += name_of(i) + "\r\n";
    return s;
  };
  const Case cases[] = {
      {"a missing middle page", page(1, 20) + page(2, 1) + "\xDC\r\n", 48, "PD*7"},
      {"short pages going up", page(1, 30) + page(2, 2) + page(3, 30), 3, "PD*12 PU*12"},
      // A content-sized list of 3 rows whose page has 7 entries by the time
      // it is first shown.
      {"a page grown after the open", page(1, 3) + page(2, 0), 1, "PD*2", page(1, 7) + page(2, 0)},
  };
  for (const Case& c : cases) {
    dir.write("dat.lst", c.file);
    listbox::list_current = 1;
    listbox::list_x[1] = X;
    listbox::list_y[1] = Y;
    listbox::list_file[1] = "dat.lst";
    listbox::list_pages[1] = static_cast<uint8_t>(c.pages);
    listbox::list_first_page[1] = 1;
    listbox::list_open(c.later.empty() ? 1 : 0);
    if (!c.later.empty()) dir.write("dat.lst", c.later);
    listbox::list_poll();
    const int rows = listbox::list_rows[1];
    std::istringstream in(c.keys);
    int n = 0;
    for (std::string k; in >> k;) {
      size_t star = k.find('*');
      for (int i = std::stoi(k.substr(star + 1)); i > 0; --i, ++n) {
        keys(k.substr(0, star));
        EXPECT_GE(list_cursor_row[1], 1) << c.what << " after key " << n;
        EXPECT_LE(list_cursor_row[1], rows) << c.what << " after key " << n;
      }
    }
  }
}

// Names that begin with the marker byte DCh (CP437 "\u2584"), one of them
// that byte alone, as the listing writes them (sorted, so they come last):
// every name is shown, also those after them and on the next page.
TEST_F(ListUnit, NamesBeginningWithTheMarkerAreListed) {
  const std::string m = "\xDC";
  auto names = [](int plain, std::vector<std::string> more) {
    std::vector<std::string> v;
    for (int i = 1; i <= plain; ++i) v.push_back(name_of(i));
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const struct {
    const char* what;
    std::vector<std::string> entries;
  } cases[] = {
      {"inside a page", names(3, {m, m + "B.TXT", m + m + ".TXT"})},
      {"the marker name last on its page", names(29, {m, m + "B.TXT"})},
      {"the marker name first on the next page", names(30, {m, m + m})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    int page = 0;
    size_t i = 0;
    do {
      file += m + "\r\n" + std::to_string(++page) + "\r\n";
      for (; i < c.entries.size() && i < 30u * page; ++i) file += c.entries[i] + "\r\n";
    } while (i < c.entries.size());
    file += m + "\r\n" + std::to_string(page + 1) + "\r\n";
    dir.write("dat.lst", file);
    open(1, "dat.lst", page);
    std::vector<std::string> shown{at()};
    for (size_t k = 1; k < c.entries.size(); ++k) {
      keys("D");
      shown.push_back(at());
    }
    EXPECT_EQ(shown, c.entries);
  }
}

TEST_F(ListUnit, ListFileNames) {
  // A name of more than 79 characters is read in full.
  std::string host = dir.path(), dos;
  for (int i = 0; i < 10; ++i) {
    host += "/abcdefgh";
    dos += "ABCDEFGH\\";
    ::mkdir(host.c_str(), 0777);
  }
  dos += "dat.lst";
  ASSERT_GT(dos.size(), 79u);
  zevtest::write_file(host + "/dat.lst", "\xDC\r\n1\r\nTIEF.HGL\r\n\xDC\r\n2\r\n");
  open(1, dos, 1);
  EXPECT_EQ(at(), "TIEF.HGL");
  EXPECT_EQ(listbox::list_read_result[1], 0);
  // A missing file and a name longer than a short string show the reader's
  // error lines, cut to the column, and say why.
  testing::internal::CaptureStdout();
  open(1, "fehlt.lst", 1);
  EXPECT_EQ(listbox::list_read_result[1], 2);
  open(1, std::string(256, 'A'), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(listbox::list_read_result[1], boxen::kNameTooLong);
  EXPECT_EQ(boxen::box_text.lines[2], "Fehler !");
}

TEST_F(ListUnit, ContentSizedListSavesAndRestoresTheScreen) {
  dir.write("k.lst", "\xDC\r\n1\r\nA\r\nBBBBBBBB\r\nCC\r\n\xDC\r\n2\r\n");
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, 639, 479);
  const uint8_t* fb = graph::framebuffer();
  std::vector<uint8_t> before(fb, fb + 640 * 480);
  graph::record(true);
  listbox::list_save_under[1] = 1;
  open(1, "k.lst", 1, X, Y, 0);
  EXPECT_EQ(listbox::list_rows[1], 3);
  EXPECT_EQ(listbox::list_width[1], 8);
  EXPECT_EQ(uitest::ops("get_image")[0].args, (std::vector<int>{98, 98, 198, 150}));
  EXPECT_EQ(uitest::ops("bar")[0].args, (std::vector<int>{99, 99, 197, 149, 7}));
  keys("D*5");
  EXPECT_EQ(at(), "CC");
  listbox::list_close();
  EXPECT_EQ(std::vector<uint8_t>(fb, fb + 640 * 480), before);
}

}  // namespace
