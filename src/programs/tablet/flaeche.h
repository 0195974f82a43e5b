// The tracing area: the screen above the bar, in pixels, and the tablet's
// tracing area in millimetres. A pointer position maps to millimetres as
// position / area size x width (height), rounded to hundredths, the unit the
// drawing's numbers are written in. A digitizer reaches this program as a
// pointer like the mouse, so the same mapping serves both.
#pragma once

#include <cstdint>
#include <string>

namespace flaeche {

// Pixels across and down, and the tablet's size in millimetres.
extern int area_w, area_h;
extern double width_mm, height_mm;

// Coordinates are kept in hundredths of a millimetre, as whole numbers held
// in a double (exact far beyond any tablet).
struct Punkt {
  double x = 0, y = 0;
};
bool operator==(const Punkt& a, const Punkt& b);

// The grid of the snap: 5 mm.
constexpr double kGitter = 500;

void set_area(int w_px, int h_px, double w_mm, double h_mm);

// A pixel of the area in hundredths of a millimetre.
double x_mm(int px);
double y_mm(int py);
// Hundredths of a millimetre back to (unrounded) pixels.
double x_px(double x);
double y_px(double y);

// The nearest grid point within the area (0 to the last grid point not
// beyond width or height).
double snap_x(double x);
double snap_y(double y);
Punkt snap(Punkt p);

// Hundredths as the drawing file's text: two decimals and a point ("12.38",
// "-0.50", "0.00").
std::string mm_text(double hundredths);
// An angle in hundredths of a degree: whole ("90") or with two decimals
// ("33.69").
std::string angle_text(double hundredths);

}  // namespace flaeche
