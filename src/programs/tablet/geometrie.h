// The geometry of the figures, in the drawing file's millimetres (origin
// top left, y downwards; angles counter-clockwise as the drawing is seen):
// their outlines, the distance of a point from their lines, the points an
// object snap takes (end points and corners, midpoints, centres, the
// intersections of two figures), the handles that change one point, and a
// figure moved. An arc whose end angle lies below its start angle is the
// same arc taken the other way round, as the converters draw it.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/tablet/zeichnung.h"

namespace geometrie {

struct P {
  double x = 0, y = 0;
};

// The box a figure may touch (its full circle for an arc); false for a
// record that draws nothing or whose numbers are not finite.
struct Umriss {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool umriss(const zeichnung::Figur& f, Umriss* u);

// The distance of p from the figure's line (a rectangle's sides, a
// circle's ring, an arc's part of it); a huge value for no figure.
double abstand(const zeichnung::Figur& f, P p);

// The points an object snap takes, by their kind.
enum class Fang : uint8_t { kEndpunkt, kMitte, kZentrum, kSchnitt };
struct Fangpunkt {
  P p;
  Fang art;
};
// End points and corners, midpoints of lines, sides and arcs, centres.
void fangpunkte(const zeichnung::Figur& f, std::vector<Fangpunkt>& out);
// Where the lines of two figures cross (a figure with itself: none).
void schnitte(const zeichnung::Figur& a, const zeichnung::Figur& b, std::vector<P>& out);

// The handles of a figure, by number: a line's two end points; a
// rectangle's four corners (x1 y1, x2 y1, x2 y2, x1 y2); a circle's centre
// and its radius handle (on the ring to the right); an arc's centre, start
// point, end point and radius handle (the middle of the arc).
void griffe(const zeichnung::Figur& f, std::vector<P>& out);
// The figure with handle nr dragged to z: the other end point or the
// opposite corner stays, a centre moves the whole figure, a radius handle
// changes the radius, an arc's end point its angle. False when it would
// leave a figure of no extent (two equal points, a radius of 0).
bool griff_setzen(const zeichnung::Figur& f, int nr, P z, zeichnung::Figur* out);

// The figure moved by dx, dy millimetres.
zeichnung::Figur verschoben(const zeichnung::Figur& f, double dx, double dy);

}  // namespace geometrie
