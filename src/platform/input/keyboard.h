// The keyboard as the PC BIOS gives it: a character, or 0 followed by the scan
// code of an extended key. In a graphics program the keys come from the
// window (or the headless script); otherwise from standard input when it is a
// terminal, and never when it is not.
//
// A terminal sends its keys as bytes: UTF-8 for characters (taken into
// CP437; what CP437 lacks is dropped) and escape sequences for the extended
// keys (arrows, PgUp, PgDn, Home, End, Ins, Del, F1 to F12, Alt with a letter
// or figure, Ctrl with the cursor keys), which arrive as 0 and the scan code;
// a sequence we do not know is dropped. Only an Esc that no further byte
// follows at once is the Esc key.
#pragma once

#include <cstdint>

namespace kbd {

// Scan codes of the extended keys the suite uses.
enum : uint8_t {
  kUp = 72,
  kDown = 80,
  kLeft = 75,
  kRight = 77,
  kPgUp = 73,
  kPgDn = 81,
  kHome = 71,
  kEnd = 79,
  kDel = 83,
  kIns = 82,
  kF1 = 59,
  kF11 = 133,
  kF12 = 134,
  kShiftTab = 15,
};

bool key_pressed();
// Waits for a key; an extended key gives 0 and then its scan code.
uint8_t read_key();
// Puts a byte read back in front of the keys that wait, as if it had not
// been read (a scan code looked at and left for its reader).
void unread_key(uint8_t k);

// INT 16h 02h: the shift keys held now, one bit each. A terminal reports
// none (it sends keys, not their state).
enum : uint8_t { kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08 };
uint8_t shift_flags();

// For a wait for Enter while graphics are started: looks at the terminal, or
// at redirected standard input, without waiting. 1: Enter came (or a line
// ended); 0: not yet; -1: it can never answer (no terminal in the
// foreground and the input at its end).
int terminal_enter();
// Whether the key source of the backend can still give keys.
bool source_can_answer();

// The close request of the window (its close button, a window manager's
// close, the launcher passing on the close of the run's window, a "close"
// line of the headless script). A program that takes close requests as
// input (take_close_requests, which screen_start calls) gets it as an event:
// its screens test it in their loops and take it as their own way out, and
// it waits until one does. In any other program a close ends the program at
// its next check, its exit chain run.
void take_close_requests();
// A close request waits that no screen has taken yet.
bool close_requested();
// Takes the waiting close request: true once for each close. A screen that
// shows a question takes it too, and ignores it.
bool take_close();
// The program ends because a screen took a close as its way out: the
// launcher that started it ends the run after it, as after "Ende".
void end_by_close();

}  // namespace kbd
