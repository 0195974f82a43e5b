// Graphics start and end, with the backends that show the framebuffer of
// the graphics library (graph.h) and feed the keyboard, clock and mouse.
#pragma once

#include <string>
#include <string_view>

namespace graph {

// Starts graphics with automatic detection: the mode of ZEVANORT_GRAPHICS
// (vga 640x480, ega 640x350, cga 640x200; another name gives grInvalidMode)
// on the backend of ZEVANORT_VIDEO (sdl, the default, or headless). The
// outcome is read with graph_result; no display, or a backend name we do not
// know, gives grNotDetected. The screen starts black, drawing colour and fill
// colour 15, thin lines, the 8 x 8 font at size 1, left and top justification.
// The mouse driver is hooked into its vector first (unless ZEVANORT_MOUSE is
// "off"), whether or not graphics start, as a resident driver is there for
// every program that draws.
void init_graph();
void close_graph();

}  // namespace graph

namespace video {

// The window's title (CP437), the suite and the step of the run
// ("ZEVANORT - Zeichnen"): kept until changed, taken by a window opened
// later. Unset, "ZEVANORT". In the launcher's window, the title of the
// program whose screen it shows.
void set_title(std::string_view cp437);
std::string title();

}  // namespace video
