// Box texts and message boxes. The programs keep their texts in box text
// files (ZEVANORT.box, datei.box): a marker line of the single byte DCh, a
// line with the box number, then up to 30 text lines. boxles reads one box;
// boxoeffnen, boxwarten and boxschliessen show it with its buttons in the
// middle of the screen and close it again. The list files of the file dialog
// use the same layout, one page per box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/fenster.h"

namespace boxen {

constexpr char kMarker = '\xDC';

// The box text last read: count lines, numbered 1 to 30; the line after the
// last one is always empty.
struct BoxText {
  int count = 0;
  std::string lines[32];
};
extern BoxText box_text;

// The button table of message boxes, numbered 1 to 10.
extern std::string button_label[11];
extern uint8_t button_hotkey[11];

// The open box.
struct OpenBox {
  uint8_t first = 0, last = 0;
  int16_t width = 0;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  fenster::saved_area area;
};
extern OpenBox open_box;

// Result of the last boxles: 0 when the file was read, the DOS error code of
// a failed open, or kNameTooLong.
extern int box_result;
// A file name longer than a short string (kMaxName) is not opened: cutting
// it would read another file.
constexpr size_t kMaxName = 255;
constexpr int kNameTooLong = 206;

// A box text file is looked at up to this many bytes: the suite's box files
// hold a few kilobytes and its largest list file (2000 names) about 30 KB.
// A box that begins beyond it is not found, so a damaged file of any size
// (a gigabyte without the number, lines of many megabytes) is searched in a
// moment; no line is held beyond its first 255 characters.
constexpr uint64_t kMaxFileBytes = 1 << 20;

// Reads box number of file into box_text; a file that cannot be opened (or
// whose name is too long) gives the file-error text.
void boxles(std::string_view number, std::string_view file);
// The same for page `page` of a list file, whose entries are names: a name
// may begin with the marker byte, or be that byte alone. A page therefore
// ends only at a marker line that is followed by a number line (or that is
// the file's last but one line), which a name never is: the names after a
// name of the marker byte sort above it, and no number does.
void listenseite(std::string_view page, std::string_view file);
// Reads the box and draws it, width pixels wide, with its text; the buttons
// first..last appear with the first pass of boxwarten.
void boxoeffnen(uint8_t first, uint8_t last, std::string_view number, std::string_view file, int16_t width);
// Runs the buttons until one is chosen (buttons::button_chosen) or Esc ends
// the wait (button_chosen 0). Keys are taken once the buttons are drawn;
// F1 (and H, unless a button has it as its hot key) shows
// screen::help_show's box when the program set one.
void boxwarten(int16_t button_width);

// What a close request of the window does to the box that waits:
// kCloseAsEsc ends the wait as Esc does, a button number chooses that
// button, kCloseIgnored takes the request and lets it pass (a question is
// answered by its buttons alone). boxoeffnen sets it: as Esc for a box of
// one button (a message), ignored for a box of more (a question); a caller
// may set it after boxoeffnen. box_closed tells whether a close ended the
// last wait.
constexpr uint8_t kCloseAsEsc = 0;
constexpr uint8_t kCloseIgnored = 255;
extern uint8_t close_button;
extern bool box_closed;
// Restores the screen under the box.
void boxschliessen();

// A message box with the one button `button`, labelled `label` with its
// first letter as the hot key: opens box number of file width pixels wide,
// lets draw_into (when given) draw into it, waits with a button button_width
// wide, and closes it. Answers button_chosen: button, or 0 after Esc.
uint8_t boxmeldung(uint8_t button, std::string_view label, std::string_view number, std::string_view file,
                   int16_t width, int16_t button_width, const std::function<void()>& draw_into = {});

// A box of keys or hints over whatever is shown now, even over an open box
// or a running dialog: box number of file, sized to its text, with the one
// button "Ok". Afterwards the screen under it, the box open before, the
// box text, the button table and the buttons' state are as they were, and
// every button is marked to be drawn again; no key is pending. F1 inside
// it shows nothing more.
void boxhilfe(std::string_view number, std::string_view file);

// Back to the state at program start; for tests.
void boxen_reset();

}  // namespace boxen
