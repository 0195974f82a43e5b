// The two backends behind init_graph. Each opens on a framebuffer that the
// graphics library has already made, and feeds the keyboard, clock and mouse
// driver through their source hooks.
#pragma once

#include <string>

namespace video {

// Headless: the script of ZEVANORT_SCRIPT, virtual time; never fails. Its
// input and clock stay in force until the program ends, also after
// close_graph, so that a scripted program can go on reading keys.
bool headless_open();
void headless_close();
// Forgets the script, the input and the virtual clock, so that the next
// headless_open reads ZEVANORT_SCRIPT anew; for tests.
void headless_reset();

// A real window; false when SDL cannot open one.
bool sdl_open();
void sdl_close();
// A short tone in the window, where the machine has sound.
void sdl_bell();

// The launcher's window, for a program the launcher runs (channel.h): false
// when it names none, or refuses this program.
bool link_open();
void link_close();
void link_bell();
void link_title(const std::string& utf8);

// A title for the window backend.
void sdl_title(const std::string& utf8);

// Writes the framebuffer as a PNG (16-colour palette); false on failure.
bool write_png(const std::string& path);

}  // namespace video
