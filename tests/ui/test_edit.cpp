// The text entry field: key sequences against the text, the exit code, the
// bell, the part of the text shown and the cursor column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"
#include "ui/feed.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

// Keys as text, with <R> <L> <Home> <End> <Del> for the extended keys and
// <BS> <Tab> <Enter> <Esc> for the control characters.
std::vector<uint8_t> keys(const std::string& s) {
  static const struct {
    const char* name;
    uint8_t a, b;
  } kNames[] = {
      {"<R>", 0, 77},  {"<L>", 0, 75}, {"<Home>", 0, 71}, {"<End>", 0, 79},   {"<Del>", 0, 83},
      {"<Up>", 0, 72}, {"<BS>", 8, 0}, {"<Tab>", 9, 0},   {"<Enter>", 13, 0}, {"<Esc>", 27, 0},
  };
  std::vector<uint8_t> out;
  for (size_t i = 0; i < s.size();) {
    bool named = false;
    for (auto& k : kNames) {
      std::string n = k.name;
      if (s.compare(i, n.size(), n) == 0) {
        out.push_back(k.a);
        if (k.a == 0) out.push_back(k.b);
        i += n.size();
        named = true;
        break;
      }
    }
    if (!named) out.push_back(static_cast<uint8_t>(s[i++]));
  }
  return out;
}

std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

constexpr int16_t kX = 100, kY = 50;

struct Outcome {
  std::string result;
  int exit_code = 0;
  int bells = 0;
  std::string shown;  // the text drawn last
  int column = 0;     // the cursor's column when the entry ended
};

Outcome run_field(const std::string& initial, int16_t chars, uint8_t keep_length, const std::string& typed) {
  uitest::start_headless();
  uitest::feed_mouse({});
  uitest::feed_keys(keys(typed));
  graph::record(true);
  testing::internal::CaptureStdout();
  Outcome o;
  screen::edit_line(initial, kX, kY, chars, 7, 0, keep_length, o.result);
  std::string out = testing::internal::GetCapturedStdout();
  graph::record(false);
  o.exit_code = screen::exit_code;
  for (char ch : out) o.bells += ch == 7;
  auto texts = uitest::ops("text");
  if (!texts.empty()) o.shown = texts.back().text;
  for (const graph::Op& op : uitest::ops("line"))
    if (op.args[4] == 0) o.column = (op.args[0] - kX) / 8 + 1;
  return o;
}

struct Case {
  const char* what;
  std::string initial;
  int16_t chars;
  uint8_t keep_length;
  std::string typed;
  Outcome want;
};

TEST(EditLine, KeySequences) {
  const std::string ten = "abcdefghij";
  const std::string full(255, 'a');
  const Case cases[] = {
      {"typing into an empty field", "", 10, 0, "haus<Enter>", {"haus", 13, 0, "haus", 5}},
      {"insert before the cursor", "hus", 10, 0, "<R>a<Enter>", {"haus", 13, 0, "haus", 3}},
      {"Tab ends with the text", "abc", 10, 0, "x<Tab>", {"xabc", 9, 0, "xabc", 2}},
      {"Esc gives back the initial text after edits", "abc", 10, 0, "<End>xyz<BS><Esc>", {"abc", 27, 0, "abcxy", 6}},
      {"a long text shows its first chars characters", ten, 5, 0, "<Enter>", {ten, 13, 0, "abcde", 1}},
      {"typing at the window's end scrolls one character a key",
       "",
       5,
       0,
       "abcdefg<Enter>",
       {"abcdefg", 13, 0, "defg", 5}},
      {"End on a long text: its last chars - 1 characters", ten, 5, 0, "<End><Enter>", {ten, 13, 0, "ghij", 5}},
      {"Home after End shows the beginning", ten, 5, 0, "<End><Home>X<Enter>", {"X" + ten, 13, 0, "Xabcd", 2}},
      {"Right past the window's edge scrolls", ten, 5, 0, "<R><R><R><R><R><R><Enter>", {ten, 13, 0, "cdefg", 5}},
      {"Right stops after the last character", "ab", 5, 0, "<R><R><R><R>c<Enter>", {"abc", 13, 0, "abc", 4}},
      {"Left at the window's start scrolls back", ten, 5, 0, "<End><L><L><L><L><L><Enter>", {ten, 13, 0, "fghij", 1}},
      {"Backspace in a long text", ten, 5, 0, "<End><BS><Enter>", {"abcdefghi", 13, 0, "ghi", 4}},
      {"Backspace in the first column of a scrolled text",
       ten,
       5,
       0,
       "<End><L><L><L><L><BS><Enter>",
       {"abcdeghij", 13, 0, "ghij", 1}},
      {"Backspace in a short scrolled text shows it from the start",
       "abcdef",
       5,
       0,
       "<End><BS><BS><Enter>",
       {"abcd", 13, 0, "abcd", 5}},
      {"Backspace at the start rings", "abc", 5, 0, "<BS><Enter>", {"abc", 13, 1, "abc", 1}},
      {"Delete at the cursor", "abc", 5, 0, "<Del><Enter>", {"bc", 13, 0, "bc", 1}},
      {"Delete at the end rings", "abc", 5, 0, "<End><Del><Enter>", {"abc", 13, 1, "abc", 4}},
      {"other extended keys do nothing", "abc", 5, 0, "<Up><Enter>", {"abc", 13, 0, "abc", 1}},
      {"keep_length 1 stops at chars - 1 and rings", "", 4, 1, "abcde<Enter>", {"abc", 13, 2, "abc", 4}},
      {"keep_length 1 still edits inside", "abc", 4, 1, "<Del>x<Enter>", {"xbc", 13, 0, "xbc", 2}},
      // Insertion at o + c, then the scroll (in the last column the
      // character went one place after the cursor).
      {"insert in the last column of a full window",
       "3000000",
       7,
       0,
       "<R><R><R><R><R><R>5<Enter>",
       {"30000050", 13, 0, "0000050", 7}},
      // After Delete shortened a scrolled text the character went to c.
      {"insert after Delete shortened a scrolled text",
       ten,
       8,
       0,
       "<End><L><L><L><Del><Del><Del><L><Del>X<Enter>",
       {"abcdefX", 13, 0, "defX", 5}},
      {"End shows a shortened scrolled text from its start",
       ten,
       8,
       0,
       "<End><L><L><L><Del><Del><Del><L><Del><End><Enter>",
       {"abcdef", 13, 0, "abcdef", 7}},
      // At 255 characters the last one was dropped silently.
      {"a full text rings instead of losing its end", full, 10, 0, "b<Enter>", {full, 13, 1, rep("a", 10), 1}},
      {"Enter typed ahead of more keys still ends the entry", "", 10, 0, "ab<Enter>cd", {"ab", 13, 0, "ab", 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = run_field(c.initial, c.chars, c.keep_length, c.typed);
    EXPECT_EQ(o.result, c.want.result);
    EXPECT_EQ(o.exit_code, c.want.exit_code);
    EXPECT_EQ(o.bells, c.want.bells);
    EXPECT_EQ(o.shown, c.want.shown);
    EXPECT_EQ(o.column, c.want.column);
  }
}

TEST(EditLine, ResultMayBeTheInitialString) {
  uitest::start_headless();
  uitest::feed_mouse({});
  uitest::feed_keys(keys("<End>s<Esc>"));
  std::string name = "haus";
  screen::edit_line(name, kX, kY, 10, 7, 0, 0, name);
  EXPECT_EQ(name, "haus");
  uitest::feed_keys(keys("<End>s<Enter>"));
  screen::edit_line(name, kX, kY, 10, 7, 0, 0, name);
  EXPECT_EQ(name, "hauss");
  EXPECT_EQ(screen::key, screen::kNoKey);
}

// The field, its cursor and its blink: the window is a bar chars cells wide
// at the text's height; the cursor is the bottom edge of its cell, drawn in
// the text colour and wiped in the fill colour; keys are taken at once,
// and while none waits the field looks at the mouse every 10 ms; plain
// cursor moves inside the window draw no text.
TEST(EditLine, DrawingAndBlink) {
  uitest::start_headless();
  uitest::feed_mouse({});
  uitest::feed_keys(keys("<R><R>"));
  graph::record(true);
  std::string out;
  screen::hot_rects[1] = {90, 200, 40, 30};
  // The pointer rests outside, then is pressed strictly inside rectangle 1.
  uitest::feed_mouse({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {150, 60, 1}});
  screen::edit_line("abc", kX, kY, 5, 7, 0, 0, out);
  graph::record(false);
  EXPECT_EQ(screen::exit_code, 101);
  EXPECT_EQ(out, "abc");
  // Drawn at the start and after the move from column 1; the move from
  // column 2 to 3 draws only the cursor.
  auto bars = uitest::ops("bar");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].args, (std::vector<int>{kX, kY, kX + 40, kY + 8, 7}));
  EXPECT_EQ(uitest::ops("text").size(), 2u);
  std::vector<std::vector<int>> lines;
  for (const graph::Op& op : uitest::ops("line")) lines.push_back({op.args[0], op.args[2], op.args[1], op.args[4]});
  // On and off in column 1, 2 and 3.
  EXPECT_EQ(lines, (std::vector<std::vector<int>>{{100, 108, 58, 0},
                                                  {100, 108, 58, 7},
                                                  {108, 116, 58, 0},
                                                  {108, 116, 58, 7},
                                                  {116, 124, 58, 0},
                                                  {116, 124, 58, 7}}));
  // Typing costs nothing; each idle look at the mouse waits 10 ms, the
  // press is taken by the read that sees it.
  EXPECT_EQ(uitest::delays(), (std::vector<uint32_t>{10, 10, 10}));
  EXPECT_EQ(uitest::mouse_reads(), 4);
  EXPECT_FALSE(screen::maus_hit_flag);
  EXPECT_EQ(screen::maus_buttons, 0);
}

// Idle, the cursor is on for 300 ms and off for 300 ms.
TEST(EditLine, CursorBlinks) {
  uitest::start_headless();
  screen::hot_rects[1] = {300, 100, 100, 32};
  std::vector<uitest::MouseState> idle(70);  // 70 reads, 10 ms apart
  idle.push_back({350, 116, 1});
  uitest::feed_mouse(idle);
  graph::record(true);
  std::string out;
  screen::edit_line("abc", kX, kY, 5, 7, 0, 0, out);
  graph::record(false);
  EXPECT_EQ(screen::exit_code, 101);
  std::vector<int> colours;
  for (const graph::Op& op : uitest::ops("line")) colours.push_back(op.args[4]);
  // On, off at 300 ms, on at 600 ms, off at the end.
  EXPECT_EQ(colours, (std::vector<int>{0, 7, 0, 7}));
  EXPECT_EQ(uitest::virtual_ms(), 700u);
}

// Enter, Tab and Esc end the entry in the step that reads them: no wait,
// no look at the mouse; the keys typed after them stay for the next
// reader.
TEST(EditLine, EndsAtOnceAndLeavesTheKeysAfter) {
  struct Case {
    const char* typed;
    int exit_code;
    const char* result;
  };
  const Case cases[] = {{"ab<Enter>cd", 13, "ab"}, {"ab<Tab>cd", 9, "ab"}, {"ab<Esc>cd", 27, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    uitest::start_headless();
    uitest::feed_mouse({});
    uitest::feed_keys(keys(c.typed));
    std::string out;
    screen::edit_line("", kX, kY, 10, 7, 0, 0, out);
    EXPECT_EQ(screen::exit_code, c.exit_code);
    EXPECT_EQ(out, c.result);
    EXPECT_TRUE(uitest::delays().empty());
    EXPECT_EQ(uitest::mouse_reads(), 0);
    std::string rest;
    while (kbd::key_pressed()) rest += static_cast<char>(kbd::read_key());
    EXPECT_EQ(rest, "cd");
  }
}

// A preset shown selected: the first printable key replaces it, Backspace
// and Del remove it, the cursor keys, Home and End keep it and edit as
// usual; other extended keys leave it selected.
TEST(EditLine, SelectedPreset) {
  struct Case {
    const char* what;
    std::string typed;
    std::string result;
  };
  const Case cases[] = {
      {"a letter replaces it", "haus<Enter>", "haus"}, {"Backspace removes it", "<BS>x<Enter>", "x"},
      {"Del removes it", "<Del>x<Enter>", "x"},        {"End keeps it, then edits", "<End>x<Enter>", "*.ZEVx"},
      {"Home keeps it", "<Home>x<Enter>", "x*.ZEV"},   {"Right keeps it", "<R>x<Enter>", "*x.ZEV"},
      {"Left keeps it", "<L>x<Enter>", "x*.ZEV"},      {"Up leaves it selected", "<Up>x<Enter>", "x"},
      {"Enter at once keeps it", "<Enter>", "*.ZEV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::start_headless();
    uitest::feed_mouse({});
    uitest::feed_keys(keys(c.typed));
    std::string out;
    screen::edit_line("*.ZEV", kX, kY, 10, 7, 0, 0, out, true);
    EXPECT_EQ(out, c.result);
  }
  // Drawn white on blue while selected, and plain when the field ends.
  uitest::start_headless();
  uitest::feed_mouse({});
  uitest::feed_keys(keys("<Enter>"));
  graph::record(true);
  std::string out;
  screen::edit_line("*.ZEV", kX, kY, 10, 7, 0, 0, out, true);
  graph::record(false);
  auto texts = uitest::ops("text");
  ASSERT_EQ(texts.size(), 3u);  // the field emptied, the selected text, the plain text
  EXPECT_EQ(texts[0].text, "");
  EXPECT_EQ(texts[1].text, "*.ZEV");
  EXPECT_EQ(texts[1].args[2], screen::kSelectedText);
  auto bars = uitest::ops("bar");
  ASSERT_GE(bars.size(), 2u);
  EXPECT_EQ(bars[1].args, (std::vector<int>{kX, kY, kX + 40, kY + 8, screen::kSelectedFill}));
  EXPECT_EQ(texts.back().text, "*.ZEV");
  EXPECT_EQ(texts.back().args[2], 0);
}

// F1 shows the help of the screen and goes on editing.
TEST(EditLine, F1ShowsTheHelp) {
  uitest::start_headless();
  uitest::feed_mouse({});
  static int shown = 0;
  shown = 0;
  screen::help_show = [] { ++shown; };
  uitest::feed_keys({'a', 0, screen::kF1, 'b', 13});
  std::string out;
  screen::edit_line("", kX, kY, 10, 7, 0, 0, out);
  screen::help_show = nullptr;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(out, "ab");
}

TEST(EditLine, HotRectangles) {
  struct Case {
    const char* what;
    std::vector<uitest::MouseState> mouse;
    bool stale_flag;
    int exit_code;
    int reads;
  };
  // Rectangle 1 (300, 100, 100 wide, 32 high) and 2 overlapping its right
  // half. Every run ends with a press in rectangle 2 alone at the end.
  const Case cases[] = {
      {"a press strictly inside", {{}, {350, 116, 1}}, false, 101, 2},
      {"a click released before the next read", {{350, 116, 1}, {350, 116, 0}}, false, 101, 1},
      {"the later rectangle wins", {{}, {390, 116, 1}}, false, 102, 2},
      {"on the border", {{}, {300, 116, 1}, {350, 100, 1}}, false, 102, 4},
      {"the right button", {{}, {350, 116, 2}}, false, 102, 3},
      {"both buttons", {{}, {350, 116, 3}}, false, 102, 3},
      {"a flag left standing is no click", {{}}, true, 102, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::start_headless();
    screen::hot_rects[1] = {300, 100, 100, 32};
    screen::hot_rects[2] = {380, 40, 100, 32};
    std::vector<uitest::MouseState> mouse = c.mouse;
    mouse.push_back({410, 116, 1});
    uitest::feed_mouse(mouse);
    screen::maus_hit_flag = c.stale_flag;
    std::string out;
    screen::edit_line("", kX, kY, 10, 7, 0, 0, out);
    EXPECT_EQ(screen::exit_code, c.exit_code);
    EXPECT_EQ(uitest::mouse_reads(), c.reads);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(screen::maus_hit_flag);
  }
}

}  // namespace
