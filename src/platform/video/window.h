// What the launcher's side of the channel (host.cpp) needs of the window
// backend (sdl.cpp): the window's input passed on to the child, the
// child's pointer, title and bell, and whose picture the window shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace video::window {

// While a child has the window, its input goes there instead of to the
// program's own polls (the keys still wait in the queue of inputq.h until
// handed on). Called on the window's thread; null: the program's own.
struct Forward {
  void (*keys)();                                           // keys were queued
  void (*pointer)(int x, int y, int buttons, bool change);  // moved, or a button change
  void (*close)();                                          // the close request
  void (*wheel)(int notches);                               // the wheel turned (negative up)
  void (*shifts)(uint8_t flags);                            // the shift keys held changed
};
void set_forward(const Forward* forward);

// The pointer as the child shows it (drawn over the picture), or where the
// child put it.
void show_pointer(bool shown);
void move_pointer(int x, int y);
// The window's title, in UTF-8.
void set_title(const std::string& utf8);
// The picture to show for the framebuffer of that generation, composed by
// the child with its underlay (n pixels 0xFFRRGGBB); null: none.
void set_composed(const uint32_t* argb, size_t n, uint64_t generation);
// Whose picture the framebuffer holds from now on (a program's name): the
// first frame that shows it is told as ZEVANORT_FIRST_FRAME asks.
void set_source(const std::string& name);

}  // namespace video::window
