// The title screen: its layout on the recorded operations and its golden
// pictures.
#include <gtest/gtest.h>

#include "programs/title_screen.h"
#include "support/progtest.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

using Args = std::vector<int>;

// Each panel variant gets a fresh headless screen, and the recorded operations are then looked up
// by kind and index. The drawing order within one kind is therefore fixed, while the order between
// bars, frames and texts is not checked.
TEST(TitleScreen, PanelsAndTextsAt640x480) {
  for (bool setup : {false, true}) {
    SCOPED_TRACE(setup ? "with setup panel" : "without");
    uitest::start_headless("vga");
    graph::record(true);
    title::title_screen(setup);
    graph::record(false);

    auto bars = uitest::ops("bar");
    auto rects = uitest::ops("rectangle");
    auto texts = uitest::ops("text");
    // The counts are asserted, not merely expected, because the indexing below would run past the
    // end of a shorter list.
    ASSERT_EQ(bars.size(), setup ? 3u : 2u);
    EXPECT_EQ(bars[0].args, (Args{0, 0, 639, 479, 1}));
    EXPECT_EQ(bars[1].args, (Args{21, 15, 340, 159, 7}));
    ASSERT_EQ(rects.size(), setup ? 2u : 1u);
    EXPECT_EQ(rects[0].args, (Args{21, 15, 340, 159, 0, 3}));
    ASSERT_EQ(texts.size(), setup ? 3u : 2u);

    // The name in the triplex font at size 8, its top at y = 11, inside the
    // panel and centred on x = 181; the version line at size 3 below it.
    graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 8);
    // Widths and heights depend on the text style in force, so each style is set before its text
    // is measured.
    const int name_w = graph::text_width("ZEVANORT"), name_h = graph::text_height("ZEVANORT");
    graph::set_text_style(graph::kTriplexFont, graph::kHorizDir, 3);
    const int version_w = graph::text_width("Version 1.0"), h3 = graph::text_height("H");
    graph::set_text_style(graph::kDefaultFont, graph::kHorizDir, 1);
    const graph::Op& name = texts[0];
    const graph::Op& version = texts[1];
    EXPECT_EQ(name.text, "ZEVANORT");
    // The cast drops the fraction: a name 200 pixels wide would start at 181.05 - 100 = 81.05, so
    // at 81.
    EXPECT_EQ(name.args, (Args{static_cast<int>(181.05 - name_w / 2.0), 11, 0, 1, 8, 0, 2}));
    EXPECT_GE(name.args[0], 21);
    EXPECT_LE(name.args[0] + name_w, 340);
    EXPECT_EQ(version.text, "Version 1.0");
    // The top is found from the bottom edge: with a height of 30, 119.75 - 30 = 89.75 gives y =
    // 89.
    EXPECT_EQ(version.args,
              (Args{static_cast<int>(181.05 - version_w / 2.0), static_cast<int>(119.75 - h3), 0, 1, 3, 0, 2}));
    // The name's measured box may reach up to 8 pixels below the top of the version line.
    EXPECT_LE(11 + name_h, version.args[1] + 8) << "the name runs into the version line";
    EXPECT_LE(version.args[1] + h3, 159);

    if (setup) {
      EXPECT_EQ(bars[2].args, (Args{319, 319, 617, 463, 7}));
      EXPECT_EQ(rects[1].args, (Args{319, 319, 617, 463, 0, 3}));
      EXPECT_EQ(texts[2].text, "SETUP");
      EXPECT_EQ(texts[2].args[3], 1);
      EXPECT_EQ(texts[2].args[4], 8);
    } else {
      // Nothing but the blue background below the main panel.
      for (const graph::Op& op : graph::recorded()) {
        // The name is tested first, so args[4] is read as a colour only for bars.
        if (op.name != "bar" || op.args[4] != 1) {
          EXPECT_LE(op.args[1], 159) << op.name;
        }
      }
    }

    // Left as the callers expect: black, thin lines, the 8 x 8 font at size 1.
    EXPECT_EQ(graph::get_color(), 0);
    EXPECT_EQ(graph::text_width("H"), 8);
    // Emptying the record makes the line drawn next the one that at(0) returns.
    graph::clear_recorded();
    graph::record(true);
    graph::line(0, 0, 1, 1);
    EXPECT_EQ(uitest::ops("line").at(0).args.back(), 1);
  }
}

TEST(TitleScreen, DrawnTwiceLooksTheSame) {
  uitest::start_headless("vga");
  title::title_screen(true);
  const uint8_t* fb = graph::framebuffer();
  // A copy is needed because the second drawing goes into the same framebuffer, at one byte a
  // pixel.
  std::vector<uint8_t> once(fb, fb + 640 * 480);
  title::title_screen(true);
  EXPECT_TRUE(std::vector<uint8_t>(fb, fb + 640 * 480) == once);
}

TEST(TitleScreen, GoldenPictures) {
  for (const char* setup : {"0", "1"}) {
    zevtest::TempDir dir;
    // The picture is taken before Esc is sent, while the title still stands.
    dir.write("s.txt", "shot t.png\nkey Esc\n");
    auto r = zevtest::run(
        {UIDRIVE, "title", setup}, dir.path(), "",
        {{"ZEVANORT_VIDEO", "headless"}, {"ZEVANORT_SCRIPT", dir.file("s.txt")}, {"ZEVANORT_GRAPHICS", "vga"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Wrapping the pointer in a std::string compares the characters, not the addresses.
    std::string golden = std::string(setup) == "1" ? "title_setup.png" : "title.png";
    EXPECT_EQ(uitest::compare_golden(dir.file("t.png"), "programs", golden), "");
  }
}

}  // namespace
