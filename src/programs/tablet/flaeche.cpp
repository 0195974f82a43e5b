/*
 * Holds the area's size in pixels and millimetres with the view that links them, and converts,
 * clamps, snaps and prints coordinates in hundredths of a millimetre. The conversions read this
 * shared state, so pixel positions worked out before a set_area call no longer fit after it.
 */
#include "programs/tablet/flaeche.h"

#include <algorithm>
#include <cmath>

#include "common/numtext.h"

namespace flaeche {

int area_w = 640, area_h = 448;
double width_mm = 240, height_mm = 160;
ansicht::Ansicht view = ansicht::neu(640, 448, 240, 160);

bool operator==(const Punkt& a, const Punkt& b) { return a.x == b.x && a.y == b.y; }

void set_area(int w_px, int h_px, double w_mm, double h_mm) {
  area_w = w_px;
  area_h = h_px;
  width_mm = w_mm;
  height_mm = h_mm;
  view = ansicht::neu(w_px, h_px, w_mm, h_mm);
}

double x_mm(double px) { return std::round(ansicht::mm_x(view, px) * 100.0); }
double y_mm(double py) { return std::round(ansicht::mm_y(view, py) * 100.0); }
double x_px(double x) { return ansicht::px_x(view, x / 100.0); }
double y_px(double y) { return ansicht::px_y(view, y / 100.0); }

Punkt auf_flaeche(Punkt p) {
  const double w = std::round(width_mm * 100.0), h = std::round(height_mm * 100.0);
  return {std::clamp(p.x, 0.0, w), std::clamp(p.y, 0.0, h)};
}

double gezeigt_y(double y) { return std::round(height_mm * 100.0) - y; }

namespace {

// The last grid step that fits caps the result: with a step of 500 and a size of 163 mm, 16260
// rounds to 16500 and comes back to 16000.
double snap_to(double v, double size_mm) {
  double last = std::floor(size_mm * 100.0 / kGitter) * kGitter;
  double s = std::round(v / kGitter) * kGitter;
  if (s > last) s = last;
  if (s < 0) s = 0;
  return s;
}

// Whole hundredths as text with the given decimals (2, or 0 for a whole
// angle); values beyond what a double holds exactly go through fixed_str.
std::string centi_text(double h, int decimals) {
  // Negated so that NaN takes this way too and never reaches the integer cast.
  if (!(std::fabs(h) < 9.0e15)) return rt::fixed_str(h / 100.0, 0, decimals);
  int64_t v = static_cast<int64_t>(h);
  // The sign is written apart because the whole part may be 0: -50 gives "-0.50".
  std::string s = v < 0 ? "-" : "";
  uint64_t u = static_cast<uint64_t>(v < 0 ? -v : v);
  s += std::to_string(u / 100);
  if (decimals == 2) {
    s += '.';
    s += static_cast<char>('0' + u % 100 / 10);
    s += static_cast<char>('0' + u % 10);
  }
  return s;
}

}  // namespace

double snap_x(double x) { return snap_to(x, width_mm); }
// Snaps in heights above the lower edge, where the grid starts, then turns back.
double snap_y(double y) { return gezeigt_y(snap_to(gezeigt_y(y), height_mm)); }
Punkt snap(Punkt p) { return {snap_x(p.x), snap_y(p.y)}; }

std::string mm_text(double h) {
  h = std::round(h);
  if (h == 0) h = 0;  // never "-0.00"
  return centi_text(h, 2);
}

std::string angle_text(double h) {
  h = std::round(h);
  if (h == 0) h = 0;
  // 4500 gives "45", 4550 gives "45.50".
  return centi_text(h, std::fmod(h, 100.0) == 0 ? 0 : 2);
}

}  // namespace flaeche
