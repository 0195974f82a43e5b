// The screen module: graphics start messages, the mouse driver calls and the
// strict mouse hit test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/cp437.h"
#include "platform/input/mouse.h"
#include "platform/input/mousesource.h"
#include "ui/screen.h"
#include "ui/uitest.h"

namespace {

// The call passes x, y, width and height, so 10, 20, 30, 40 spans x 10 to 40 and y 20 to 60, and
// the border itself misses: x 11 and 39 hit, 10 and 40 do not. With left 1 the button mask must be
// exactly 1, with left 0 exactly 2, so 3, both buttons down, misses either way.
TEST(Screen, MausHitIsStrictAndNeedsExactlyOneButton) {
  struct Case {
    int x, y;
    uint16_t buttons;
    uint8_t left;
    bool hit;
  };
  // The rectangle x 10..40, y 20..60.
  const Case cases[] = {
      {11, 21, 1, 1, true},  {39, 59, 1, 1, true},  {10, 30, 1, 1, false}, {40, 30, 1, 1, false},
      {25, 20, 1, 1, false}, {25, 60, 1, 1, false}, {25, 30, 3, 1, false}, {25, 30, 3, 0, false},
      {25, 30, 2, 0, true},  {25, 30, 2, 1, false}, {25, 30, 1, 0, false}, {25, 30, 0, 1, false},
  };
  for (const Case& c : cases) {
    // Needed before every row: a miss leaves the hit flag as it was, so a hit in the row before
    // would otherwise show up as a hit here.
    screen::screen_reset();
    screen::maus_x = static_cast<int16_t>(c.x);
    screen::maus_y = static_cast<int16_t>(c.y);
    screen::maus_buttons = c.buttons;
    screen::maus_hit(10, 20, 30, 40, c.left);
    EXPECT_EQ(screen::maus_hit_flag, c.hit) << c.x << "," << c.y << " buttons " << c.buttons << " left " << int(c.left);
  }
  screen::maus_hit_flag = true;  // a miss never clears it
  screen::maus_buttons = 0;
  screen::maus_hit(10, 20, 30, 40, 1);
  EXPECT_TRUE(screen::maus_hit_flag);
}

TEST(Screen, WithoutMouseDriverEveryMouseCallDoesNothing) {
  // start_headless sets the video and graphics variables but leaves this one alone, so "off" still
  // holds when it starts the screen.
  setenv("ZEVANORT_MOUSE", "off", 1);
  mouse::reset_state();
  uitest::start_headless();
  EXPECT_TRUE(screen::no_maus);
  screen::maus_show();
  screen::maus_read();
  screen::maus_hide();
  EXPECT_EQ(screen::maus_x, 0);
  EXPECT_EQ(screen::maus_y, 0);
  EXPECT_EQ(screen::maus_buttons, 0);
  unsetenv("ZEVANORT_MOUSE");
  uitest::start_headless();  // the driver is hooked in again at the next start
  EXPECT_FALSE(screen::no_maus);
  screen::maus_read();
  // Half of the 640 x 480 screen that the default "vga" mode gives.
  EXPECT_EQ(screen::maus_x, 320);  // a reset puts the pointer in the middle
  EXPECT_EQ(screen::maus_y, 240);
  EXPECT_TRUE(screen::maus_moved);
}

// Calls graph_start directly, since start_headless would overwrite the "nothing" and "mda"
// settings with its own. The good pair comes last and must give an empty message even after two
// failures.
TEST(Screen, GraphicsStartFailureTexts) {
  struct Case {
    const char* video;
    const char* mode;
    std::string message;
  };
  const Case cases[] = {
      {"nothing", "vga", T("Kein graphikfähiger Adapter vorhanden.")},
      {"headless", "mda", "Invalid graphics mode for selected driver"},
      {"headless", "vga", ""},
  };
  for (const Case& c : cases) {
    setenv("ZEVANORT_VIDEO", c.video, 1);
    setenv("ZEVANORT_GRAPHICS", c.mode, 1);
    screen::screen_reset();
    screen::graph_start();
    EXPECT_EQ(screen::graph_message, c.message) << c.video << " " << c.mode;
  }
}

}  // namespace
