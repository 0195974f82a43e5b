// Graphics start and end, with the backends that show the framebuffer of
// the graphics library (graph.h) and feed the keyboard, clock and mouse.
#pragma once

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
