/*
 * Reads numbered texts from box files and shows them as boxes with buttons, saving the screen
 * beneath and putting it back. The steps share global state: the text read, the button table, the
 * open box and the choice kept in the buttons module. A caller fills the button table, then opens,
 * waits and closes in that order, because the wait takes its layout from the open box and the line
 * count, and closing restores the area saved at the opening. boxmeldung runs the whole sequence,
 * and boxhilfe wraps it so that it can run inside another wait.
 */
#include "ui/boxen.h"

#include <algorithm>

#include "common/runtime.h"
#include "common/textfile.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"
#include "ui/buttons.h"
#include "ui/screen.h"

namespace boxen {

BoxText box_text;
std::string button_label[11];
uint8_t button_hotkey[11];
OpenBox open_box;
int box_result = 0;
uint8_t close_button = kCloseAsEsc;
bool box_closed = false;

namespace {

constexpr size_t kLineLimit = 60;

// Puts a text of eight lines in place of the box, so the caller shows the error as it would any
// box. The line with the file name is cut at 60 characters; the words around the name take 32, so
// a name of up to 28 appears whole.
void file_error_text(std::string_view file) {
  const std::string lines[] = {
      "",
      "Fehler !",
      "",
      ("Ich kann die Datei " + std::string(file) + " nicht finden").substr(0, kLineLimit),
      "oder mit ihr stimmt etwas nicht !",
      "",
      "Bitte kopieren sie die Datei aus ihren ",
      "Originaldisketten neu in ihr Arbeitsverzeichnis",
  };
  int n = 0;
  for (const std::string& l : lines) box_text.lines[++n] = l;
  box_text.count = n;
  box_text.lines[n + 1].clear();
  con::write_line(T("Datei konnte nicht geöffnet werden"));
}

}  // namespace

namespace {

// A number line: decimal figures, as a box or page number is written.
bool number_line(const std::string& line) {
  return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
}

// Reads box `number` of `file`; in a list file (names) only a marker line
// that a number line follows ends a box.
void read_box(std::string_view number, std::string_view file, bool names) {
  // Clears what an earlier box left, so a box that is not found gives an empty text with count 0.
  for (int i = 1; i <= 31; ++i) box_text.lines[i].clear();
  box_text.count = 0;
  if (file.size() > kMaxName) {
    box_result = kNameTooLong;
    file_error_text(file);
    return;
  }
  rt::TextFile f;
  box_result = rt::text_reset(f, file);
  if (box_result != 0) {
    file_error_text(file);
    return;
  }
  f.limit = kMaxFileBytes;
  const std::string marker(1, kMarker);
  // The number line follows a marker line; a line after a marker that is
  // no number may be the next marker (a name of the marker byte before it).
  bool after_marker = false, found = false;
  while (!found && !rt::text_eof(f)) {
    std::string line = rt::text_readln(f);
    // The number is compared as text, so "7" does not find a box written "07". after_marker must
    // be updated after this test, as it speaks of the line before.
    found = after_marker && line == number;
    after_marker = line == marker;
  }
  int n = 1;
  if (found) {
    std::string line = rt::text_readln(f);
    bool last = rt::text_eof(f);  // the last line of a file is no text
    // Reads one line ahead, because in a list file only the line after a marker tells whether the
    // page ends there. Text fills the places 1 to 30, which leaves 31 for the empty line at the
    // end.
    while (n < 31 && !last) {
      if (!names && !line.empty() && line[0] == kMarker) break;  // the next box begins
      std::string next = rt::text_readln(f);
      const bool next_last = rt::text_eof(f);
      if (names && line == marker && (next_last || number_line(next))) break;  // the next page begins
      box_text.lines[n] = line.substr(0, kLineLimit);
      ++n;
      line = std::move(next);
      last = next_last;
    }
  }
  rt::text_close(f);
  box_text.lines[n].clear();
  box_text.count = n - 1;
}

}  // namespace

void boxles(std::string_view number, std::string_view file) { read_box(number, file, false); }

void listenseite(std::string_view page, std::string_view file) { read_box(page, file, true); }

void boxoeffnen(uint8_t first, uint8_t last, std::string_view number, std::string_view file, int16_t width) {
  open_box.first = first;
  open_box.last = last;
  open_box.width = width;
  buttons::buttons_reset();
  buttons::button_focus = first;
  close_button = first == last ? kCloseAsEsc : kCloseIgnored;
  // Must come before the layout, which needs the number of lines.
  boxles(number, file);

  const int n = box_text.count, H = screen::row_height;
  // Example: on a screen with max_x 640 and max_y 480, a box 300 wide with 4 lines and rows of 16
  // runs from x 170 to 470 and from y 176 to 320.
  open_box.x1 = rt::trunc16((screen::max_x - width) / 2.0);
  open_box.y1 = rt::trunc16((screen::max_y - (n + 4) * H) / 2.0);
  open_box.x2 = static_cast<int16_t>(open_box.x1 + width);
  open_box.y2 = static_cast<int16_t>(open_box.y1 + (n + 5) * H);

  // The pointer is hidden while the area is saved and drawn, or its image would be saved with the
  // background and come back when the box closes.
  screen::maus_hide();
  fenster::save_area(open_box.area, 0, open_box.x1, open_box.y1, open_box.x2, open_box.y2);
  int shown = n < 12 ? n : 12;  // box3d holds 12 lines
  for (int i = 1; i <= shown; ++i) fenster::box_lines[i] = box_text.lines[i];
  fenster::box3d(open_box.x1, open_box.y1, open_box.x2, open_box.y2, 0, H, H);
  // box_lines is shared with other users of box3d, so it is left empty for the next one.
  for (int i = 1; i <= shown; ++i) fenster::box_lines[i].clear();
  screen::maus_show();
}

void boxwarten(int16_t button_width) {
  const int first = open_box.first, last = open_box.last;
  // Held as double so that W / N keeps its fraction when the width does not divide evenly among
  // the buttons.
  const double W = open_box.width, N = last - first + 1, bw = button_width;
  const int H = screen::row_height;
  const int16_t y = static_cast<int16_t>(open_box.y1 + (box_text.count + 2) * H);
  bool h_is_hotkey = false;
  for (int i = first; i <= last; ++i) {
    const std::string& l = button_label[i];
    const uint8_t p = button_hotkey[i];
    // The hot key is a position in the label counted from 1, so 0 or a place beyond the label's
    // end means none and must not be used as an index.
    if (p >= 1 && p <= l.size() && (l[p - 1] == 'H' || l[p - 1] == 'h')) h_is_hotkey = true;
  }
  box_closed = false;
  bool drawn = false;
  do {
    // take_close comes first in the condition, so a request is taken even when it is then ignored.
    if (kbd::take_close() && close_button != kCloseIgnored) {
      box_closed = true;
      if (close_button == kCloseAsEsc) {
        screen::key = screen::kEsc;
        buttons::button_chosen = 0;
        break;
      }
      buttons::button_chosen = close_button;
      break;
    }
    // The first pass draws the buttons; a key typed before stays waiting.
    if (drawn) screen::poll_key();
    drawn = true;
    if (screen::help_show && screen::help_asked(h_is_hotkey)) screen::help_show();
    buttons::button_keys(1, 1, 1, open_box.first, open_box.last);
    for (int i = first; i <= last; ++i) {
      // Each button is centred in its equal share of the box: with max_x 640, a box 300 wide and
      // two buttons of 100, the shares are 150 and the buttons start at 195 and 345.
      int16_t x = rt::trunc16((screen::max_x - W) / 2.0 + (W / N - bw) / 2.0 + (i - first) * W / N);
      buttons::button(static_cast<uint8_t>(i), 0, 0, 0, 0, x, y, button_width, static_cast<int16_t>(2 * H), 0,
                      button_label[i], button_hotkey[i]);
    }
    screen::maus_read();
  } while (buttons::button_chosen == 0 && screen::key != screen::kEsc);
}

void boxschliessen() {
  screen::maus_hide();
  fenster::restore_area(open_box.area, 1);
  screen::maus_show();
}

uint8_t boxmeldung(uint8_t button, std::string_view label, std::string_view number, std::string_view file,
                   int16_t width, int16_t button_width, const std::function<void()>& draw_into) {
  button_label[button] = std::string(label);
  button_hotkey[button] = 1;
  boxoeffnen(button, button, number, file, width);
  // Runs after the box is drawn and before the first pass of boxwarten draws the button.
  if (draw_into) draw_into();
  boxwarten(button_width);
  boxschliessen();
  return buttons::button_chosen;
}

void boxhilfe(std::string_view number, std::string_view file) {
  // What the screen shows now, to come back after the box.
  OpenBox outer = open_box;
  // The outer box keeps its saved screen area in the copy; the help box must start with an empty
  // one, or the two would share it.
  open_box = OpenBox{};
  const BoxText text = box_text;
  std::string labels[11];
  uint8_t hotkeys[11];
  for (int i = 0; i <= 10; ++i) {
    labels[i] = button_label[i];
    hotkeys[i] = button_hotkey[i];
  }
  bool on[51];
  for (int i = 0; i <= 50; ++i) on[i] = buttons::button_on[i];
  const uint8_t chosen = buttons::button_chosen, focus = buttons::button_focus;
  void (*help)() = screen::help_show;
  // Keeps F1 from opening a further help box inside this one.
  screen::help_show = nullptr;

  // As wide as its widest line and some room, at least 30 blanks.
  boxles(number, file);
  const int blank = graph::text_width(" ");
  int widest = 30 * blank;
  // With blanks 8 pixels wide the least width is 240, and a line of 250 pixels asks for 298. The
  // box is read here only to be measured; boxmeldung reads it again to show it.
  for (int i = 1; i <= box_text.count; ++i) widest = std::max(widest, graph::text_width(box_text.lines[i]) + 6 * blank);
  boxmeldung(1, "Ok", number, file, static_cast<int16_t>(std::min<int>(widest, screen::max_x - 2)),
             static_cast<int16_t>(graph::text_width("   Ok   ")));

  screen::help_show = help;
  // The help box has drawn over the outer buttons' state, so their switches are put back and all
  // are marked for drawing.
  for (int i = 0; i <= 50; ++i) {
    buttons::button_redraw[i] = true;
    buttons::button_on[i] = on[i];
  }
  buttons::button_chosen = chosen;
  buttons::button_focus = focus;
  for (int i = 0; i <= 10; ++i) {
    button_label[i] = labels[i];
    button_hotkey[i] = hotkeys[i];
  }
  box_text = text;
  open_box = outer;
  // Without this the Esc that closed the help box would still be set when the outer boxwarten
  // tests its loop, and would end that wait as well.
  screen::key = screen::kNoKey;
}

void boxen_reset() {
  box_text.count = 0;
  for (std::string& l : box_text.lines) l.clear();
  for (std::string& l : button_label) l.clear();
  for (uint8_t& h : button_hotkey) h = 0;
  // The buffer must be freed before open_box is replaced, which drops the only pointer to it held
  // here.
  if (open_box.area.buffer) fenster::heap_free(open_box.area.buffer, open_box.area.size);
  open_box = OpenBox{};
  box_result = 0;
  close_button = kCloseAsEsc;
  box_closed = false;
}

}  // namespace boxen
