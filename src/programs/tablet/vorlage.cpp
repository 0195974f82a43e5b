/*
 * Holds one background image with the affine map from its pixels to millimetres, and hands both to
 * the platform layer for display. Loading, setting a map and toggling only change this state;
 * platzieren must run afterwards to bring it to the screen. Display and pixel lookup both invert
 * the map afresh on each call.
 */
#include "programs/tablet/vorlage.h"

#include <algorithm>

#include "platform/graph/underlay.h"
#include "programs/tablet/figur.h"
#include "programs/tablet/flaeche.h"

namespace vorlage {

std::string pfad;
einpassung::Affin bild_mm;
bool zeigen = true;

namespace {

underlay::ImagePtr g_bild;

}  // namespace

bool da() { return g_bild != nullptr; }
int breite() { return g_bild ? g_bild->width() : 0; }
int hoehe() { return g_bild ? g_bild->height() : 0; }

underlay::Loaded laden(std::string_view dos_path) {
  underlay::Loaded l = underlay::load_image(dos_path);
  if (!l.image) return l;
  // Millimetres a pixel: from the file's resolution, else as large as the
  // area takes.
  double k = 0;
  // At 254 dpi a pixel is 25.4 / 254 = 0.1 mm; each axis has its own factor, so unequal
  // resolutions keep the proportions.
  if (l.dpi_x > 0 && l.dpi_y > 0) {
    bild_mm = {25.4 / l.dpi_x, 0, 0, 0, 25.4 / l.dpi_y, 0};
  } else {
    k = std::min(flaeche::width_mm / l.width, flaeche::height_mm / l.height);
    bild_mm = {k, 0, 0, 0, k, 0};
  }
  g_bild = l.image;
  pfad = std::string(dos_path);
  zeigen = true;
  return l;
}

bool setzen(const einpassung::Affin& m) {
  if (!einpassung::brauchbar(m)) return false;
  bild_mm = m;
  return true;
}

void entfernen() {
  g_bild = nullptr;
  pfad.clear();
  bild_mm = {};
  zeigen = true;
  underlay::remove();
}

void umschalten() { zeigen = !zeigen; }

void platzieren() {
  einpassung::Affin mm_bild;
  // The placement maps backwards, from view to image, so a map without an inverse hides the image.
  if (!g_bild || !zeigen || !einpassung::umkehren(bild_mm, &mm_bild)) {
    underlay::remove();
    return;
  }
  // Pixel of the view to millimetres, then millimetres to the image.
  const ansicht::Ansicht& v = flaeche::view;
  // With scale 4 and ox 100, pixel 300 gives 300 / 4 - 100 / 4 = 50 mm.
  const einpassung::Affin px_mm{1 / v.scale, 0, -v.ox / v.scale, 0, 1 / v.scale, -v.oy / v.scale};
  const einpassung::Affin m = einpassung::verketten(mm_bild, px_mm);
  const figur::Kasten k = figur::flaeche_kasten();
  underlay::Placement p;
  p.a = m.a, p.b = m.b, p.c = m.c, p.d = m.d, p.e = m.e, p.f = m.f;
  p.x1 = k.x1, p.y1 = k.y1, p.x2 = k.x2, p.y2 = k.y2;
  p.key = figur::kFlaeche;
  underlay::show(g_bild, p);
}

einpassung::Punkt bildpunkt(double x_mm, double y_mm) {
  einpassung::Affin inv;
  // Without an inverse the answer is a default point.
  if (!einpassung::umkehren(bild_mm, &inv)) return {};
  return einpassung::anwenden(inv, {x_mm, y_mm});
}

void reset() {
  g_bild = nullptr;
  pfad.clear();
  bild_mm = {};
  zeigen = true;
  underlay::reset();
}

}  // namespace vorlage
