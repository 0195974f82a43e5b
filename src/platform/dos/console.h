// The text console: standard output and input as DOS programs use them.
// Texts are CP437; the host terminal gets UTF-8.
//
// While graphics are started, DOS shows console output on the graphics
// screen: the graphics layer sets a screen hook then, and the text goes to
// standard output and to the screen alike; a wait for Enter ends on Enter in
// the window too.
#pragma once

#include <string>
#include <string_view>

namespace con {

void write(std::string_view cp437_text);
void write_line(std::string_view cp437_text);
// A line to standard output alone, also while graphics are on: for a
// program that shows the same on its graphics screen in a way of its own.
void write_line_output(std::string_view cp437_text);
// Reads one line from standard input (end of input gives an empty line).
std::string read_line();
// Waits until the user presses Enter: in the window while graphics are
// started, on the terminal, or a line of redirected input. Returns at once
// when nobody can answer (input at its end and no window).
void wait_enter();
// Character 7 on standard output; a tone in the window.
void bell();
void flush();

// What the graphics layer does with console output while graphics are on.
struct ScreenHook {
  void (*write)(std::string_view cp437_text);  // shows the text (bells included)
  void (*wait_enter)();                        // the whole wait for Enter
  void (*bell)();                              // sounds the bell
};
// null: no graphics.
void set_screen_hook(const ScreenHook* hook);
// True while console output also goes to the graphics screen.
bool on_screen();

// The keyboard holds the terminal in raw mode (after a key poll): a wait for
// Enter then reads its keys, not a line.
struct TerminalHook {
  void (*wait_enter)();
};
void set_terminal_hook(const TerminalHook* hook);

}  // namespace con
