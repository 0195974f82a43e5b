// A small program that drives the toolkit under the headless screen, for
// the tests; it prints what the user chose.
//   uidrive dialog SIDEWAYS ALL_ARROWS  a dialog of push buttons, a radio
//       group, a check box and icon buttons; ends on button 1 or 2
//   uidrive box FIRST LAST NUMBER FILE LABEL...  one message box
//   uidrive title 0|1  the title screen, then waits for a key
//   uidrive edit CHARS INITIAL  the text entry field at (100, 100) with hot
//       rectangle 1 at (300, 100), 100 x 32; prints how it ended and the text
//   uidrive form PAGES  a grey panel with an entry field and the list of
//       dat.lst (PAGES pages) in the working folder: the field until it
//       ends, then the list until an entry is chosen or Esc
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "platform/input/keyboard.h"
#include "programs/title_screen.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/fenster.h"
#include "ui/listbox.h"
#include "ui/screen.h"

namespace {

using buttons::button;
using buttons::button_chosen;
using buttons::button_focus;
using buttons::button_on;

int dialog(uint8_t sideways, uint8_t all_arrows) {
  screen::screen_start();
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, screen::max_x, screen::max_y);
  screen::maus_show();
  buttons::buttons_reset();
  button_on[3] = true;
  button_focus = 1;
  uint8_t last_focus = button_focus;
  for (;;) {
    screen::poll_key();
    buttons::button_keys(sideways, all_arrows, 1, 1, 11);
    uint64_t start = clk::now_ms();
    button(1, 0, 0, 0, 0, 100, 100, 80, 32, 0, "OK", 1);
    button(2, 0, 0, 0, 0, 200, 100, 100, 32, 0, "Abbrechen", 1);
    for (int i = 3; i <= 5; ++i)
      button(static_cast<uint8_t>(i), 1, 1, 3, 5, static_cast<int16_t>(100 + 40 * (i - 3)), 200, 16, 16,
             buttons::kIconCheck, "", 0);
    button(6, 1, 0, 0, 0, 100, 260, 80, 32, 0, "Raster", 1);
    for (int i = 7; i <= 11; ++i)
      button(static_cast<uint8_t>(i), 0, 0, 0, 0, static_cast<int16_t>(300 + 40 * (i - 7)), 200, 32, 32,
             static_cast<uint8_t>(i - 6), "", 0);
    bool paused = clk::now_ms() - start >= 200;
    if (button_focus != last_focus) {
      std::printf("focus %d\n", button_focus);
      last_focus = button_focus;
    }
    if (button_chosen != 0) {
      std::printf("chosen %d on %d%d%d%d pause %d\n", button_chosen, button_on[3], button_on[4], button_on[5],
                  button_on[6], paused ? 1 : 0);
      std::fflush(stdout);
      if (button_chosen <= 2) break;
      button_chosen = 0;
    }
    screen::maus_read();
  }
  return 0;
}

// A picture under the box, to see it restored.
void pattern() {
  for (int y = 0; y <= screen::max_y; y += 4)
    for (int x = 0; x <= screen::max_x; x += 4) graph::put_pixel(x, y, (x + y) / 4 % 16);
}

int box(int argc, char** argv) {
  if (argc < 6) return 2;
  uint8_t first = static_cast<uint8_t>(std::atoi(argv[2])), last = static_cast<uint8_t>(std::atoi(argv[3]));
  screen::screen_start();
  pattern();
  const uint8_t* fb = graph::framebuffer();
  std::vector<uint8_t> before(fb, fb + graph::screen_width() * graph::screen_height());
  for (int i = first, a = 6; i <= last && a < argc; ++i, ++a) {
    boxen::button_label[i] = argv[a];
    boxen::button_hotkey[i] = 1;
  }
  screen::maus_show();
  boxen::boxoeffnen(first, last, argv[4], argv[5], static_cast<int16_t>(2 * screen::max_x / 3.0));
  std::printf("lines %d\n", boxen::box_text.count);
  for (int i = 1; i <= boxen::box_text.count; ++i) std::printf("| %s\n", boxen::box_text.lines[i].c_str());
  boxen::boxwarten(static_cast<int16_t>(graph::text_width("   Ok   ")));
  boxen::boxschliessen();
  std::vector<uint8_t> after(fb, fb + graph::screen_width() * graph::screen_height());
  std::printf("chosen %d\nrestored %d", buttons::button_chosen, before == after ? 1 : 0);
  // Where the screen differs: the rows from the first to the last.
  const int w = graph::screen_width();
  int top = -1, bottom = -1;
  for (size_t i = 0; i < after.size(); ++i)
    if (before[i] != after[i]) bottom = static_cast<int>(i) / w, top = top < 0 ? bottom : top;
  if (top >= 0) std::printf(" rows %d-%d", top, bottom);
  std::printf("\n");
  return 0;
}

int show_title(bool setup) {
  screen::screen_start();
  title::title_screen(setup);
  (void)kbd::read_key();
  return 0;
}

int edit(int16_t chars, const char* initial) {
  screen::screen_start();
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, screen::max_x, screen::max_y);
  screen::hot_rects[1] = {300, 100, 100, 32};
  screen::maus_show();
  std::string text;
  screen::edit_line(initial, 100, 100, chars, 7, 0, 0, text);
  std::printf("exit %d\ntext %s\n", screen::exit_code, text.c_str());
  return 0;
}

int form(uint8_t pages) {
  screen::screen_start();
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, screen::max_x, screen::max_y);
  fenster::box3d(150, 80, 490, 400, 1, 16, 16);
  screen::text_panel(0, 170, 100, 0, 16, 1, 0, 7, "Name:");
  graph::set_color(0);
  graph::rectangle(220, 100, 500 - 30, 116);
  // The list below the field; a click into it ends the entry.
  listbox::list_current = 1;
  listbox::list_x[1] = 170;
  listbox::list_y[1] = 140;
  listbox::list_file[1] = "dat.lst";
  listbox::list_pages[1] = pages;
  listbox::list_first_page[1] = 1;
  screen::hot_rects[2] = {170, 128, 140, 144};
  listbox::list_open(1);
  listbox::list_poll();
  screen::maus_show();
  std::string name;
  screen::edit_line("", 222, 104, 30, 7, 0, 0, name);
  std::printf("exit %d\nname %s\n", screen::exit_code, name.c_str());
  std::fflush(stdout);
  screen::key = screen::kNoKey;
  while (listbox::list_chosen[1].empty() && screen::key != screen::kEsc) {
    screen::poll_key();
    listbox::list_poll();
    screen::maus_read();
  }
  std::printf("chosen %s\n", listbox::list_chosen[1].c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "dialog" && argc == 4)
    return dialog(static_cast<uint8_t>(std::atoi(argv[2])), static_cast<uint8_t>(std::atoi(argv[3])));
  if (mode == "box") return box(argc, argv);
  if (mode == "title" && argc == 3) return show_title(std::string(argv[2]) == "1");
  if (mode == "edit" && argc == 4) return edit(static_cast<int16_t>(std::atoi(argv[2])), argv[3]);
  if (mode == "form" && argc == 3) return form(static_cast<uint8_t>(std::atoi(argv[2])));
  std::fprintf(stderr, "uidrive dialog|box|title|edit|form ...\n");
  return 2;
}
