// Figures on the screen: the records of the drawing drawn onto the tracing
// area through the view (flaeche::view) and clipped to the pixels that show
// the area, the grid dots, and the rubber band, whose pixels are drawn
// inverted over the screen and put back as they were. The view's pixels
// beside the area (where its proportions differ from the view's) are the
// margin.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/tablet/zeichnung.h"

namespace figur {

// Colours: the area, the figures, the grid dots, the margin beside the area,
// the figures chosen and their handles.
constexpr int kFlaeche = 1, kStrich = 15, kPunkt = 7, kRand = 8, kGewaehlt = 12;
// A handle: a square of this many pixels either side of its point; shown
// while no more figures than this are chosen.
constexpr int kGriff = 3;
constexpr size_t kGriffeHoechstens = 100;

// A box of pixels, both corners included; empty when x1 > x2 or y1 > y2.
struct Kasten {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool leer() const { return x1 > x2 || y1 > y2; }
};
// The pixels that show the area, the whole view, and the part of a box that
// lies on another.
Kasten flaeche_kasten();
Kasten ansicht_kasten();
Kasten schnitt(Kasten a, Kasten b);
// Where a record may touch the area (its full circle for an arc); empty
// for a record that draws nothing.
Kasten kasten(const zeichnung::Figur& f);
// The same with room for its handles, for a figure chosen.
Kasten kasten_gewaehlt(const zeichnung::Figur& f);
Kasten vereint(Kasten a, Kasten b);

// The figures are kept in a layer of the area's pixels of the program's
// own, from which the screen is mended: the band and the boxes put back
// what they covered, so the screen and the layer agree between operations.
//
// A new record, added on the layer and the screen.
void zeichnen(const zeichnung::Figur& f);
// The box drawn anew from the drawing: the area's colour (the margin's
// beside it), the grid dots while the grid is on, every record that may
// touch it, the chosen ones over the others in their colour with their
// handles.
void neu_zeichnen(Kasten k);
// A record chosen (an) or no longer chosen: drawn in its colour now, its
// handles shown or taken away, the rest of the screen as it is. The
// selection (auswahl) must say so already; the handles are those of a
// selection of at most kGriffeHoechstens figures, before and after.
void markieren(size_t nr, bool an);
// Shows (on) or removes the grid dots: a dot goes only where the area shows
// and goes again only where it stands.
void gitter(bool on);

// Pixels of figures in progress (pixel coordinates, unrounded centres).
struct Pixel {
  int16_t x, y;
};
void linie_pixel(double x1, double y1, double x2, double y2, std::vector<Pixel>& out);
void rechteck_pixel(double x1, double y1, double x2, double y2, std::vector<Pixel>& out);
// An ellipse of radii rx, ry; with arc, only from angle a1 counter-clockwise
// to a2 (degrees, a1 <= a2, in millimetre space).
void ellipse_pixel(double cx, double cy, double rx, double ry, bool arc, double a1, double a2, std::vector<Pixel>& out);

// The pixels of a figure, as a rubber band shows one moved or changed.
void figur_pixel(const zeichnung::Figur& f, std::vector<Pixel>& out);

// The rubber band: shows the pixels inverted (each pixel once), and puts the
// screen back.
void band_zeigen(const std::vector<Pixel>& pixels);
void band_weg();
bool band_sichtbar();

// Forgets the band and the layer; for tests.
void reset();

}  // namespace figur
