// What the backends of zev_video need from the graphics library: opening and
// closing the framebuffer, the result code, a change count so that a
// backend presents only when something was drawn, and the console text that
// DOS shows on the graphics screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace graph::detail {

// Gives a fresh framebuffer of w x h pixels in colour 0 and the library's
// default state (colour 15, solid fill in 15, thin lines, the 8 x 8 font at
// size 1, left and top justification); drawing is allowed from now on.
void open(int w, int h);
// Drawing is refused again (the program ends at the next drawing call).
void close();
bool is_open();
void set_result(int code);
// Goes up by one with every change of the framebuffer; any thread.
uint64_t generation();
// Called after every change of the framebuffer (on the drawing thread);
// null for none.
void set_change_hook(void (*hook)());
// The framebuffer's lock: a thread other than the program's reads the
// framebuffer only while it holds it.
std::unique_lock<std::mutex> lock_framebuffer();
// The whole framebuffer replaced by a picture of its size (the launcher's
// window shows what its child drew); any thread, as a drawing operation.
void take_picture(const uint8_t* pixels, size_t n);

// Console text on the graphics screen, as DOS writes it in a graphics mode:
// the 8 x 8 font, white on black cells, from the top left; CR, LF and
// backspace move the cursor, a line longer than the screen wraps, and the
// screen scrolls up a text row at the bottom. The bell (7) is not drawn.
// The first text after a start or a restore keeps the screen under it.
void console_text(std::string_view cp437_text);
// Puts back what the console text covered and starts again at the top
// left; nothing when no text was written since.
void console_restore();
// While a wait for Enter lasts: a grey line below the text that tells the
// user how to go on; it goes with the text at console_restore. Only on the
// screen, never on standard output.
void console_prompt(std::string_view cp437_text);
// Forgets the console text (a new framebuffer).
void console_reset();

}  // namespace graph::detail
