// The launcher's one window for the whole run (channel.h): the launcher
// opens it, and every program it starts draws there and reads its input
// from it, instead of opening a window of its own.
#pragma once

namespace video {

// Graphics on the window backend, with the screen and the channel for the
// programs to come. False (nothing opened, graphics off) when ZEVANORT_VIDEO
// asks for another backend or no window can be opened: the programs then
// open their own as they do when started alone.
bool host_open();
bool host_is_open();
// Around each program the launcher runs. host_child_end answers whether
// the program ended because a close of the window was its way out.
void host_child_begin();
bool host_child_end();
// Closes the window (and graphics).
void host_close();

}  // namespace video
