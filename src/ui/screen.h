// The lowest layer of the screen toolkit: graphics start, the layout unit,
// the mouse driver, the shared last-key byte, the hot rectangles of the text
// entry field and the filled text panel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/keyboard.h"

namespace screen {

// Largest pixel coordinates of the graphics mode and the layout unit
// (max_y / 30, rounded).
extern int16_t max_x, max_y, row_height;
// Empty after a successful graphics start, else the failure text.
extern std::string graph_message;

// The shared last-key byte: 255 nothing pending, 0 an extended key whose scan
// code is still to be read, otherwise the character or scan code not yet
// consumed.
constexpr uint8_t kNoKey = 255;
extern uint8_t key;
// How the text entry field ended (27, 9, 13 or kExitHot + i for a click in
// hot rectangle i); 0 while it runs.
extern uint8_t exit_code;
constexpr uint8_t kExitHot = 100;

// Scan codes (the keyboard's) and control characters the toolkit acts on.
enum : uint8_t {
  kUp = kbd::kUp,
  kDown = kbd::kDown,
  kLeft = kbd::kLeft,
  kRight = kbd::kRight,
  kPgUp = kbd::kPgUp,
  kPgDn = kbd::kPgDn,
  kHome = kbd::kHome,
  kEnd = kbd::kEnd,
  kDel = kbd::kDel,
  kBackspace = 8,
  kTab = 9,
  kEnter = 13,
  kEsc = 27,
};

// Rectangles that end a text entry when clicked, numbered 1 to 10.
struct HotRect {
  int16_t x = 0, w = 0, y = 0, h = 0;
};
extern HotRect hot_rects[11];  // [0] unused

// The mouse: no_maus when no driver answered the reset; the snapshot of the
// last maus_read.
extern bool no_maus;
extern int16_t maus_x, maus_y;
extern uint16_t maus_buttons;
extern bool maus_moved;
extern bool maus_hit_flag;
// The wheel's notches in the last maus_read (negative turned up, away from
// the user), once maus_rad_an has switched it on; 0 otherwise.
extern int8_t maus_rad;

// Starts graphics, resets the mouse, sets max_x, max_y and row_height.
void screen_start();
// Starts the graphics driver; leaves graph_message.
void graph_start();

// Mouse driver functions 0 to 3 on interrupt 33h; all but the reset do nothing
// without a driver.
void maus_reset();
void maus_show();
void maus_hide();
void maus_read();
// Driver function 4: puts the pointer at x, y (the next maus_read finds it
// there). Nothing without a driver.
void maus_setzen(int16_t x, int16_t y);
// Driver function 11h: switches the wheel's report on, so that maus_read
// fills maus_rad (the buttons then stay in the low byte of BX); false when
// the driver or the mouse has no wheel. maus_reset switches it off again.
bool maus_rad_an();
// Sets maus_hit_flag when the pointer of the last read lies strictly inside
// the rectangle and only the left (left = 1) or only the right (left = 0)
// button is down. Never clears it.
void maus_hit(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t left);

void hot_clear();

// A filled bar with a text: mode 1 a centred label in (x, y, w, h); mode 0 a
// left-aligned field of chars letters; any other mode only sets the fill.
void text_panel(uint8_t mode, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t chars, int text_color, int fill_color,
                std::string_view text);

// The dialogs' keyboard step: when a key waits, read it into key.
void poll_key();
// Reads the scan code of an extended key when key holds 0.
void take_scan_code();

// Scan codes of F1 and of Shift+Tab.
constexpr uint8_t kF1 = kbd::kF1;
constexpr uint8_t kShiftTab = kbd::kShiftTab;
// Whether key asks for the keys of the screen: F1 (key 0 with its scan code
// waiting), or H where no entry field has the focus (in_field false). Takes
// the key then; any other extended key keeps its scan code waiting.
bool help_asked(bool in_field);
// Whether key is Shift+Tab (key 0 with scan code 15 waiting); takes it
// then, and leaves any other scan code waiting.
bool shift_tab_asked();
// The box with the keys of the screen shown now, as its program sets it
// (null: the screen has none). edit_line calls it on F1, the dialogs on
// help_asked.
extern void (*help_show)();

// The one-line text entry field: the text in a window of chars characters at
// (x, y), scrolled sideways, a blinking underline cursor, insert editing.
// Ends on Enter, Tab, Esc or a left click strictly inside hot rectangle i,
// as soon as it reads them; exit_code says which (13, 9, 27, 100 + i).
// result is the edited text, or initial after Esc. keep_length = 1 keeps
// the text below chars characters; 0 lets it grow to 255 and scroll. A key
// that cannot be applied rings the bell. result may be the same string as
// initial. With selected the text starts selected (a preset): the first
// printable key replaces it, Backspace and Del remove it, the cursor keys,
// Home and End keep it and edit as usual. F1 shows help_show's box. Keys
// typed after the one that ends the entry stay waiting for whoever reads
// next.
void edit_line(std::string initial, int16_t x, int16_t y, int16_t chars, int fill_color, int text_color,
               uint8_t keep_length, std::string& result, bool selected = false);
// The colours of selected text in the field.
constexpr int kSelectedFill = 1, kSelectedText = 15;
// How often the field looks at the keys and the mouse while its cursor
// blinks, and how long the cursor stays on and off.
constexpr uint32_t kEditStepMs = 10;
constexpr uint32_t kBlinkMs = 300;
constexpr size_t kMaxText = 255;

// Cursor arithmetic of the two scrolling lists (numbered 1 and 2): per list
// the entries of the shown page above the window and the cursor row in the
// window (1 to rows), and how far the last move went beyond the start or the
// end of the page. list_reset and list_keys work on list list_keys_list.
extern uint8_t list_keys_list;
extern int16_t list_top[3];
extern int16_t list_cursor_row[3];
extern int16_t list_over_top[3];
extern int16_t list_over_end[3];
// The last move scrolled the window / moved the cursor.
extern bool list_scrolled;
extern bool list_moved;

// Window at the top of the page, cursor on row 1, nothing beyond the page.
void list_reset();
// Moves the cursor for the key in key (up, down, page up, page down; other
// keys change nothing) over a page of total entries shown in rows rows,
// page_step entries per page key. A move beyond the page is kept in
// list_over_top / list_over_end, the window stays on the page.
void list_keys(int16_t rows, int16_t page_step, int16_t total);

// Back to the state at program start; for tests.
void screen_reset();

}  // namespace screen
