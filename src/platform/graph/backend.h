// What the backends of zev_video need from the graphics library: opening and
// closing the framebuffer, the result code, and a change count so that a
// backend presents only when something was drawn.
#pragma once

#include <cstdint>

namespace graph::detail {

// Gives a fresh framebuffer of w x h pixels in colour 0 and the library's
// default state (colour 15, solid fill in 15, thin lines, the 8 x 8 font at
// size 1, left and top justification); drawing is allowed from now on.
void open(int w, int h);
// Drawing is refused again (the program ends at the next drawing call).
void close();
bool is_open();
void set_result(int code);
// Goes up by one with every change of the framebuffer.
uint64_t generation();

}  // namespace graph::detail
