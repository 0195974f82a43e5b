/*
 * Fits an area measured in millimetres into a pixel view by zoom step, scale and offset. Zooming,
 * moving and resetting first change the step or offset, then go through begrenzen, which
 * recomputes the scale and pulls the offset back into range.
 */
#include "programs/tablet/ansicht.h"

#include <algorithm>
#include <cmath>

namespace ansicht {

namespace {

// One axis kept on the area: centred when the area is narrower than the
// view, else no margin beyond either edge.
double halten(double o, double size_px, int view_px) {
  if (size_px <= view_px) return (view_px - size_px) / 2.0;
  // The early return keeps the lower bound negative, as std::clamp needs: 1000 px in a 600 px view
  // allows -400 to 0.
  return std::clamp(o, view_px - size_px, 0.0);
}

bool usable(const Ansicht& a) { return a.w > 0 && a.h > 0 && a.width_mm > 0 && a.height_mm > 0; }

}  // namespace

double grund_scale(const Ansicht& a) {
  if (!usable(a)) return 1;
  return std::min(a.w / a.width_mm, a.h / a.height_mm);
}

// Two steps double the scale; step 3 gives about 2.83.
double zoom(const Ansicht& a) { return std::pow(2.0, a.stufe / 2.0); }

Ansicht neu(int w, int h, double width_mm, double height_mm) {
  Ansicht a;
  a.w = w;
  a.h = h;
  a.width_mm = width_mm;
  a.height_mm = height_mm;
  ganz(a);
  return a;
}

void begrenzen(Ansicht& a) {
  a.stufe = std::clamp(a.stufe, 0, kStufen);
  a.scale = grund_scale(a) * zoom(a);
  if (!usable(a)) return;
  a.ox = halten(a.ox, a.width_mm * a.scale, a.w);
  a.oy = halten(a.oy, a.height_mm * a.scale, a.h);
}

void ganz(Ansicht& a) {
  a.stufe = 0;
  a.ox = a.oy = 0;
  begrenzen(a);
}

bool zoomen(Ansicht& a, int schritte, double px, double py) {
  const int stufe = std::clamp(a.stufe + schritte, 0, kStufen);
  if (stufe == a.stufe) return false;
  // Taken before the scale changes, so that the same point lands under (px, py) again unless
  // begrenzen has to shift it.
  const double mx = mm_x(a, px), my = mm_y(a, py);
  const Ansicht old = a;
  a.stufe = stufe;
  a.scale = grund_scale(a) * zoom(a);
  a.ox = px - mx * a.scale;
  a.oy = py - my * a.scale;
  begrenzen(a);
  return a.ox != old.ox || a.oy != old.oy || a.scale != old.scale;
}

bool schieben(Ansicht& a, double dx, double dy) {
  const double ox = a.ox, oy = a.oy;
  a.ox += dx;
  a.oy += dy;
  begrenzen(a);
  return a.ox != ox || a.oy != oy;
}

Bereich flaeche(const Ansicht& a) {
  Bereich b;
  if (!usable(a)) return b;
  // Rounds inwards: edges at 10.4 and 110.4 give 11 to 110, both inclusive.
  const double x1 = std::ceil(a.ox), x2 = std::floor(a.ox + a.width_mm * a.scale);
  const double y1 = std::ceil(a.oy), y2 = std::floor(a.oy + a.height_mm * a.scale);
  b.x1 = static_cast<int>(std::max(0.0, x1));
  b.y1 = static_cast<int>(std::max(0.0, y1));
  b.x2 = static_cast<int>(std::min(a.w - 1.0, x2));
  b.y2 = static_cast<int>(std::min(a.h - 1.0, y2));
  return b;
}

}  // namespace ansicht
