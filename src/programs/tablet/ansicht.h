// The view: how the tracing area's millimetres lie on the screen. One scale
// for both axes, so that a circle is round and a square square; at the
// first zoom step the whole area fits the view and lies centred in it (the
// rest of the view is a margin). Up from there each step zooms by the
// square root of two, up to 64 times; the view moves over the area but
// never leaves it (an area smaller than the view stays centred on that
// axis).
//
// Millimetres here are the drawing file's: origin at the area's top left
// corner, y downwards, as the records hold them. Pixels are those of the
// view, (0, 0) its top left pixel; a pixel's centre is its whole number.
#pragma once

namespace ansicht {

constexpr int kStufen = 12;  // 2^(12/2) = 64 times

struct Ansicht {
  int w = 640, h = 448;                    // the view in pixels
  double width_mm = 240, height_mm = 160;  // the tracing area
  int stufe = 0;                           // zoom step, 0 to kStufen
  double scale = 1;                        // pixels a millimetre
  double ox = 0, oy = 0;                   // the pixel of the area's corner (0, 0)
};

// A view of w x h pixels over the area, the whole area shown.
Ansicht neu(int w, int h, double width_mm, double height_mm);
// The scale that shows the whole area, and the zoom (1 to 64) of a view.
double grund_scale(const Ansicht& a);
double zoom(const Ansicht& a);

// Millimetres to pixels (unrounded) and back.
inline double px_x(const Ansicht& a, double mm) { return a.ox + mm * a.scale; }
inline double px_y(const Ansicht& a, double mm) { return a.oy + mm * a.scale; }
inline double mm_x(const Ansicht& a, double px) { return (px - a.ox) / a.scale; }
inline double mm_y(const Ansicht& a, double py) { return (py - a.oy) / a.scale; }

// The whole area again.
void ganz(Ansicht& a);
// Zooms by `schritte` steps (positive in, negative out) so that the point
// under the pixel (px, py) stays under it, as far as the area allows.
// Answers whether the view changed.
bool zoomen(Ansicht& a, int schritte, double px, double py);
// Moves the picture by dx, dy pixels (what lay under a pixel lies dx, dy
// further on); answers whether the view changed.
bool schieben(Ansicht& a, double dx, double dy);
// Keeps the view on the area (after a change of its size or offsets).
void begrenzen(Ansicht& a);

// The pixels that show the area: the first and last column and row whose
// centres lie on it, within the view (empty, x1 > x2, when none do).
struct Bereich {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};
Bereich flaeche(const Ansicht& a);

}  // namespace ansicht
