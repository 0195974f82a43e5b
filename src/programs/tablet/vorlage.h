// The underlay of the drawing: a scanned or photographed drawing that lies
// under the figures, dimmed, so that the user traces over it. It keeps its
// image (through the platform's underlay layer), the image's full DOS path,
// and the map from its pixels to the drawing's millimetres (the drawing
// file's system: origin top left, y downwards), which registration sets.
#pragma once

#include <string>
#include <string_view>

#include "platform/video/image.h"
#include "programs/tablet/einpassung.h"

namespace vorlage {

// The underlay now: its image's full DOS path (empty without one), the map
// from image pixels to millimetres, and whether it shows (the user may
// switch it off and on).
extern std::string pfad;
extern einpassung::Affin bild_mm;
extern bool zeigen;

bool da();
int breite();
int hoehe();

// Loads an image. When it loads, it becomes the underlay, shown, at its
// true size when the file tells its resolution (else as large as fits the
// area), its top left corner on the area's; the answer tells what went
// wrong otherwise, and the underlay before stays.
underlay::Loaded laden(std::string_view dos_path);
// A new map for the image (a registration, a side file); false when it is
// no usable map (the map stays).
bool setzen(const einpassung::Affin& m);
void entfernen();
void umschalten();

// Lays the image under the framebuffer as the view shows the area now (or
// takes it away while it is switched off); after every change of the view
// or the map.
void platzieren();

// The image's pixel under a point of the drawing (millimetres).
einpassung::Punkt bildpunkt(double x_mm, double y_mm);

// Forgets the underlay; for tests.
void reset();

}  // namespace vorlage
