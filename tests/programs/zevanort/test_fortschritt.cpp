// The converters' progress in the launcher's window, drawn on the headless
// screen over what the tracing program left: the box, which converter runs,
// and the bar of five fields.
#include <gtest/gtest.h>

#include "platform/graph/graph.h"
#include "platform/video/backends.h"
#include "programs/zevanort/fortschritt.h"
#include "ui/uitest.h"

namespace {

int at(int x, int y) { return graph::framebuffer()[y * graph::screen_width() + x]; }

TEST(Fortschritt, BoxTextAndBarOverTheLastScreen) {
  uitest::start_headless("vga");
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, graph::get_max_x(), graph::get_max_y());
  graph::record(true);
  fortschritt::zeigen(2, 5, "PostScript");
  std::vector<std::string> texts;
  for (const graph::Op& op : uitest::ops("text"))
    if (!op.text.empty()) texts.push_back(op.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Einen Moment bitte ...", "Umwandeln in PostScript (3 von 5)"}));
  // Two fields done (blue), the third running (dark grey), two to come.
  const int fields[5] = {212, 266, 320, 374, 428};
  const int want[5] = {1, 1, 8, 7, 7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at(fields[i], 267), want[i]) << i;
  EXPECT_EQ(at(170, 190), 7);  // the grey box
  EXPECT_EQ(at(10, 10), 1);    // the screen beneath stays
  zevtest::TempDir dir;
  ASSERT_TRUE(video::write_png(dir.file("progress.png")));
  EXPECT_EQ(uitest::compare_golden(dir.file("progress.png"), "programs/zevanort", "progress.png"), "");

  graph::clear_recorded();
  fortschritt::zeigen(5, 5, "");
  texts.clear();
  for (const graph::Op& op : uitest::ops("text"))
    if (!op.text.empty()) texts.push_back(op.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Einen Moment bitte ...", "Fertig."}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at(fields[i], 267), 1) << i;
  graph::record(false);
}

}  // namespace
