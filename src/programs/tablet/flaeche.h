// The tracing area: the view on the screen above the bar, in pixels, and
// the tablet's tracing area in millimetres, with the view (ansicht.h) that
// maps one onto the other at the zoom and place the user chose. A pointer
// position maps to millimetres through the view, rounded to hundredths, the
// unit the drawing's numbers are written in. A digitizer reaches this
// program as a pointer like the mouse, so the same mapping serves both.
//
// Two systems of millimetres: the drawing file's (origin at the area's top
// left corner, y downwards), which the records and everything computed from
// them use, and the one the user sees and types (origin at the lower left
// corner, Y upwards, as the outputs show the drawing): a record's y is the
// area's height less the Y shown.
#pragma once

#include <cstdint>
#include <string>

#include "programs/tablet/ansicht.h"

namespace flaeche {

// The view's pixels across and down, the tablet's size in millimetres, and
// the view now.
extern int area_w, area_h;
extern double width_mm, height_mm;
extern ansicht::Ansicht view;

// Coordinates are kept in hundredths of a millimetre, as whole numbers held
// in a double (exact far beyond any tablet).
struct Punkt {
  double x = 0, y = 0;
};
bool operator==(const Punkt& a, const Punkt& b);

// The grid of the snap: 5 mm, counted from the lower left corner.
constexpr double kGitter = 500;

// Sets the sizes; the view shows the whole area.
void set_area(int w_px, int h_px, double w_mm, double h_mm);

// A pixel of the view in hundredths of a millimetre (rounded, and beyond
// the area where the pixel lies beside it).
double x_mm(double px);
double y_mm(double py);
// Hundredths of a millimetre back to (unrounded) pixels.
double x_px(double x);
double y_px(double y);
// The point moved onto the area (its nearest point there).
Punkt auf_flaeche(Punkt p);

// The nearest grid point within the area (0 to the last grid point not
// beyond width or height, in the system the user sees).
double snap_x(double x);
double snap_y(double y);
Punkt snap(Punkt p);

// The Y the user sees for a record's y, and back (both in hundredths).
double gezeigt_y(double y);
inline double datei_y(double shown) { return gezeigt_y(shown); }

// Hundredths as the drawing file's text: two decimals and a point ("12.38",
// "-0.50", "0.00").
std::string mm_text(double hundredths);
// An angle in hundredths of a degree: whole ("90") or with two decimals
// ("33.69").
std::string angle_text(double hundredths);

}  // namespace flaeche
