// The file dialog's two scrolling lists (1 files, 2 directories and drives).
// A list's entries lie in a list file in pages of 30 entries, in the box
// text layout; only the page shown is in memory, in the one shared box text
// (boxen::box_text), so switching lists reloads the page. The window shows 9
// rows of the page; moving beyond the page loads the neighbour. A scroll
// column of arrow cells and a thumb stands right of the entries.
//
// The caller sets list_current, list_x, list_y, list_file, list_first_page
// and (through the list file writer) list_pages, calls list_open once to
// draw the list and list_poll in every pass of its loop; list_chosen of the
// current list is the entry chosen last (empty: none). The cursor arithmetic
// (list_top, list_cursor_row, list_reset, list_keys) lives in screen.
#pragma once

#include <cstdint>
#include <string>

#include "ui/fenster.h"

namespace listbox {

constexpr int kPageEntries = 30;
constexpr uint8_t kNoneDrawn = 33;
constexpr size_t kChosenLimit = 50;

// Set by the caller, per list 1 and 2 ([0] unused).
extern int16_t list_x[3], list_y[3];
extern std::string list_file[3];
// Number of the list file's last page. 0 says the list file could not be
// written: the list then reads nothing and shows no entries.
extern uint8_t list_pages[3];
extern uint8_t list_first_page[3];
extern uint8_t list_save_under[3];
// The entry chosen last (Enter, or a double click); emptied by list_open.
extern std::string list_chosen[3];
// list_chosen came from a double click (not from Enter).
extern bool list_double[3];
// The entry a single click selected last (the cursor went to it); empty
// when none. The caller empties it when it has taken it.
extern std::string list_clicked[3];
// Two presses on the same entry within this time are a double click.
constexpr uint64_t kDoubleClickMs = 500;
// Result of the last page read (boxen::box_result): 0, or why the list file
// could not be read; the list then shows the reader's error lines.
extern int list_read_result[3];

// Internal, per list.
extern uint8_t list_rows[3];
extern uint8_t list_width[3];
extern uint8_t list_last_count[3];
extern uint8_t list_page_offset[3];
extern bool list_reload[3];
extern bool list_repeat[3];
extern fenster::saved_area list_area[3];

// The list list_poll works on; the list whose page the box text holds
// (kNoneDrawn: none); the rows must be redrawn.
extern uint8_t list_current;
// The list that has the keyboard focus, whose cursor frame is red; the
// cursor of any other list is dark grey. kEveryList (as at the start):
// every cursor is red.
constexpr uint8_t kEveryList = 255;
extern uint8_t list_focused;
extern uint8_t list_drawn;
extern bool list_redraw;

// Opens list list_current: fixed = 1 a list of 9 rows and 12 characters,
// fixed = 0 one sized to its entries (and with list_save_under the screen
// under it saved). Draws the frame and the scroll column; the rows follow
// with the first list_poll. The caller hides the mouse pointer around it.
void list_open(uint8_t fixed);
// One pass for list list_current: keys, the scroll column, clicks on rows.
// A click on a row moves the cursor there (list_clicked); a second press
// on the same entry within kDoubleClickMs chooses it (list_chosen, with
// list_double).
void list_poll();
// Puts back the screen under a content-sized list that list_open saved.
void list_close();

// The thumb of the scroll column and the cursor frame of list list_current.
void list_thumb();
void list_cursor();

// Back to the state at program start; for tests.
void listbox_reset();

}  // namespace listbox
