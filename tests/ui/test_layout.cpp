// Layout of the toolkit, asserted on the recorded drawing operations.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "support/progtest.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/fenster.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

using graph::Op;
using Args = std::vector<int>;

std::vector<Args> args_of(const std::vector<Op>& ops) {
  std::vector<Args> out;
  for (const Op& op : ops) out.push_back(op.args);
  return out;
}

TEST(Layout, ModeSizesAndRowHeight) {
  struct Case {
    const char* mode;
    int max_x, max_y, row_height;
  };
  for (const Case& c : {Case{"vga", 639, 479, 16}, Case{"ega", 639, 349, 12}, Case{"cga", 639, 199, 7}}) {
    uitest::start_headless(c.mode);
    EXPECT_EQ(screen::graph_message, "") << c.mode;
    EXPECT_EQ(screen::max_x, c.max_x) << c.mode;
    EXPECT_EQ(screen::max_y, c.max_y) << c.mode;
    EXPECT_EQ(screen::row_height, c.row_height) << c.mode;
  }
}

TEST(Layout, TextPanelModes) {
  uitest::start_headless();
  graph::record(true);
  // Mode 1: a bar inside the frame and the label centred in it.
  screen::text_panel(1, 100, 50, 81, 21, 0, 0, 7, "Titel");  // 40 x 8 pixels
  // Mode 0: a bar as wide as chars letters at the text's own height; with
  // no letters it is one pixel wide.
  screen::text_panel(0, 10, 200, 999, 16, 3, 4, 7, "ab");
  screen::text_panel(0, 10, 300, 999, 15, 0, 4, 7, "");
  // Any other mode only sets the fill.
  screen::text_panel(2, 10, 400, 50, 16, 3, 4, 7, "ab");
  EXPECT_EQ(args_of(uitest::ops("bar")),
            (std::vector<Args>{{101, 51, 180, 70, 7}, {10, 204, 34, 212, 7}, {10, 303, 10, 311, 7}}));
  auto texts = uitest::ops("text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].args[0], 120);
  EXPECT_EQ(texts[0].args[1], 56);
  EXPECT_EQ(texts[1].args[0], 10);
  EXPECT_EQ(texts[1].args[1], 204);
  EXPECT_EQ(texts[1].args[2], 4);  // text colour
}

struct BoxFixture : ::testing::Test {
  zevtest::TempDir dir;
  zevtest::InDir in_dir{dir.path()};
  void SetUp() override {
    ASSERT_TRUE(in_dir.ok());
    // Boxes of 0, 2 and 5 lines.
    std::string box = "\xDC\r\n0\r\n\xDC\r\n2\r\nEins\r\nZwei\r\n\xDC\r\n5\r\na\r\nb\r\nc\r\nd\r\ne\r\n\xDC\r\n";
    dir.write("T.BOX", box);
    dos::reset();
  }
  void TearDown() override { dos::reset(); }
};

// Opens a box of width 2/3 of the screen with buttons first..last, lets
// boxwarten draw them once and end on Esc, and closes it.
void run_box(const char* number, uint8_t first, uint8_t last) {
  for (int i = first; i <= last; ++i) {
    boxen::button_label[i] = "B" + std::to_string(i);
    boxen::button_hotkey[i] = 1;
  }
  graph::record(true);
  boxen::boxoeffnen(first, last, number, "T.BOX", static_cast<int16_t>(2 * screen::max_x / 3.0));
  uitest::feed_keys({27, 27});  // the first pass draws and drops a key; the second Esc ends it
  boxen::boxwarten(static_cast<int16_t>(graph::text_width("   Ok   ")));
  boxen::boxschliessen();
  graph::record(false);
}

TEST_F(BoxFixture, MessageBoxCornersAndButtonSlots) {
  struct Case {
    const char* mode;
    const char* number;
    uint8_t first, last;
    Args box;  // the grey box: x1, y1, x2, y2
    int button_y, button_h;
    std::vector<int> button_x;
  };
  const Case cases[] = {
      {"vga", "0", 1, 1, {106, 207, 532, 287}, 239, 32, {287}},
      {"vga", "2", 1, 3, {106, 191, 532, 303}, 255, 32, {145, 287, 429}},
      {"vga", "5", 3, 4, {106, 167, 532, 327}, 279, 32, {181, 394}},
      {"ega", "2", 1, 1, {106, 138, 532, 222}, 186, 24, {287}},
      {"cga", "2", 1, 1, {106, 78, 532, 127}, 106, 14, {287}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " box " + c.number);
    uitest::start_headless(c.mode);
    run_box(c.number, c.first, c.last);
    auto bars = uitest::ops("bar");
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars[0].args, (Args{c.box[0], c.box[1], c.box[2], c.box[3], 7}));
    EXPECT_EQ(uitest::ops("get_image").size(), 1u);  // the screen under it was saved
    std::vector<int> xs;
    for (const Op& r : uitest::ops("rectangle")) {
      // The black outlines of the buttons (the box's own is first).
      if (r.args[1] == c.button_y && r.args[4] == 0) {
        EXPECT_EQ(r.args[2] - r.args[0], 64);
        EXPECT_EQ(r.args[3] - r.args[1], c.button_h);
        xs.push_back(r.args[0]);
      }
    }
    EXPECT_EQ(xs, c.button_x);
    EXPECT_EQ(uitest::ops("put_image").size(), 1u);  // and put back
    EXPECT_EQ(buttons::button_chosen, 0);            // Esc chose nothing
  }
}

TEST_F(BoxFixture, BoxTextLinesStandOneRowApartAndCentred) {
  uitest::start_headless("vga");
  run_box("2", 1, 1);
  auto texts = uitest::ops("text");
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Eins");
  EXPECT_EQ(texts[0].args[1], 191 + 16);
  EXPECT_EQ(texts[0].args[0], 106 + (426 - 32) / 2);
  EXPECT_EQ(texts[1].text, "Zwei");
  EXPECT_EQ(texts[1].args[1], 191 + 32);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(fenster::box_lines[i], "") << i;  // emptied again
}

struct Box3dCase {
  const char* name;
  int x1, y1, x2, y2;
  uint8_t left;
  uint16_t top, pitch;
  std::vector<std::string> lines;
  std::vector<Args> text_at;  // x, y of each text written
  bool bell;
};

TEST(Layout, Box3dLinePlacementAndBell) {
  const std::string ten(10, 'x');  // 80 pixels
  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("L" + std::to_string(i));  // 16 pixels each
  const Box3dCase cases[] = {
      {"only line 1 fits a box of top + 3 pitches", 100, 100, 300, 140, 0, 10, 10, twelve, {{192, 110}}, false},
      {"line 2 needs top + 3 pitches", 100, 100, 300, 141, 0, 10, 10, twelve, {{192, 110}, {192, 120}}, false},
      {"left aligned one letter in", 100, 100, 300, 141, 1, 10, 10, twelve, {{108, 110}, {108, 120}}, false},
      {"empty lines are written too",
       0,
       0,
       200,
       300,
       0,
       16,
       16,
       {"a", "", "b"},
       {{96, 16},
        {100, 32},
        {96, 48},
        {100, 64},
        {100, 80},
        {100, 96},
        {100, 112},
        {100, 128},
        {100, 144},
        {100, 160},
        {100, 176},
        {100, 192}},
       false},
      {"a line exactly as wide as the box", 100, 100, 180, 140, 0, 10, 10, {ten}, {}, true},
      {"a line one pixel narrower", 100, 100, 181, 140, 0, 10, 10, {ten}, {{100, 110}}, false},
  };
  for (const Box3dCase& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::start_headless();
    for (size_t i = 0; i < c.lines.size(); ++i) fenster::box_lines[i + 1] = c.lines[i];
    graph::record(true);
    testing::internal::CaptureStdout();
    fenster::box3d(c.x1, c.y1, c.x2, c.y2, c.left, c.top, c.pitch);
    con::flush();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.bell ? "\a" : "");
    std::vector<Args> at;
    for (const Op& t : uitest::ops("text")) {
      at.push_back({t.args[0], t.args[1]});
      EXPECT_EQ(t.args[2], 0);  // black
    }
    EXPECT_EQ(at, c.text_at);
    // The frame: grey fill, black outline, white highlight, black shadow.
    auto bars = uitest::ops("bar");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].args, (Args{c.x1, c.y1, c.x2, c.y2, 7}));
    EXPECT_EQ(args_of(uitest::ops("line")), (std::vector<Args>{{c.x1 + 1, c.y2 - 1, c.x1 + 1, c.y1 + 1, 15, 1},
                                                               {c.x1 + 1, c.y1 + 1, c.x2 - 1, c.y1 + 1, 15, 1},
                                                               {c.x2 - 1, c.y1 + 1, c.x2 - 1, c.y2 - 1, 0, 1},
                                                               {c.x2 - 1, c.y2 - 1, c.x1 + 1, c.y2 - 1, 0, 1}}));
  }
}

}  // namespace

namespace {

// A push button chosen by its hot key is drawn pressed (flat, the label one
// pixel down and right in dark grey) and is raised again on the next pass.
TEST(Layout, PushButtonByHotKeyLooksPressedThenSpringsBack) {
  uitest::start_headless();
  buttons::buttons_reset();
  buttons::button_redraw[1] = false;  // the first pass is over
  screen::key = 'o';
  graph::record(true);
  buttons::button(1, 0, 0, 0, 0, 100, 100, 80, 32, 0, "OK", 1);
  EXPECT_EQ(buttons::button_chosen, 1);
  EXPECT_EQ(screen::key, screen::kNoKey);
  auto pressed = graph::recorded();
  graph::clear_recorded();
  buttons::button(1, 0, 0, 0, 0, 100, 100, 80, 32, 0, "OK", 1);  // the next pass
  auto raised = graph::recorded();
  graph::record(false);

  auto white_lines = [](const std::vector<Op>& v) {
    int n = 0;
    for (const Op& op : v) n += op.name == "line" && op.args[4] == 15;
    return n;
  };
  auto label = [](const std::vector<Op>& v) {
    for (const Op& op : v)
      if (op.name == "text") return op;
    return Op{};
  };
  EXPECT_EQ(white_lines(pressed), 0);
  EXPECT_EQ(label(pressed).args, (Args{133, 113, 8, 0, 1, 0, 2}));
  EXPECT_EQ(white_lines(raised), 2);
  EXPECT_EQ(label(raised).args, (Args{132, 112, 0, 0, 1, 0, 2}));
  // A pass with nothing to do draws nothing.
  graph::record(true);
  graph::clear_recorded();
  buttons::button(1, 0, 0, 0, 0, 100, 100, 80, 32, 0, "OK", 1);
  EXPECT_TRUE(graph::recorded().empty());
  graph::record(false);
}

}  // namespace
