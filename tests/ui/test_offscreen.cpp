// The toolkit's elements placed beyond the screen's edge: nothing drawn, no
// crash (a button at x = 650 once made a bar of negative width), and what
// lies partly on the screen is drawn up to the edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graph/graph.h"
#include "ui/buttons.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

bool screen_black() {
  const uint8_t* fb = graph::framebuffer();
  const size_t n = static_cast<size_t>(graph::screen_width()) * graph::screen_height();
  return std::all_of(fb, fb + n, [](uint8_t c) { return c == 0; });
}

TEST(OffScreen, ButtonsAndPanelsBeyondTheEdgeDrawNothing) {
  struct Case {
    int16_t x, y;
  };
  const Case cases[] = {{650, 100}, {-200, 100}, {100, 500}, {100, -100}, {30000, 30000}, {-32768, -32768}};
  for (const Case& c : cases) {
    uitest::start_headless();
    buttons::buttons_reset();
    buttons::button(1, 0, 0, 0, 0, c.x, c.y, 80, 32, 0, "OK", 1);
    screen::text_panel(1, c.x, c.y, 80, 32, 0, 0, 7, "OK");
    screen::text_panel(0, c.x, c.y, 80, 32, 5, 0, 7, "OK");
    EXPECT_TRUE(screen_black()) << c.x << "," << c.y;
  }
  // A button over the right edge is drawn up to it.
  uitest::start_headless();
  buttons::buttons_reset();
  buttons::button(1, 0, 0, 0, 0, 600, 100, 80, 32, 0, "OK", 1);
  EXPECT_EQ(graph::get_pixel(639, 110), 7);
}

}  // namespace
