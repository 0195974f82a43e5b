/*
 * Turns a tablet size in mm into a page size in device units, then scales each drawing record onto
 * that page and sends it to a device. page_size must succeed before draw_record is used, because
 * the scaling divides by the width and height it stores.
 */
#include "convert/page.h"

#include "common/numtext.h"
#include "platform/dos/cp437.h"

namespace convert {

std::string page_size(bool raster, Real width_mm, Real height_mm, Page* page) {
  if (!(width_mm > 0) || !(height_mm > 0))
    return T("Fehler: Breite und Höhe der Digitizer-Fläche müssen größer als 0 sein");
  // Vector: 297 mm gives 297 * 40 = 11880 units, so 819 mm still fits. Raster: a 420 x 297 mm
  // tablet gives 300 x 212, from 297 / 420 * 300 = 212.14.
  Real w = raster ? 300 : rt::round_real(width_mm * 40);
  Real h = raster ? rt::round_real(height_mm / width_mm * 300) : rt::round_real(height_mm * 40);
  if (!(w >= 1 && w <= 32767 && h >= 1 && h <= 32767)) {
    return T("Fehler: Seitengröße ") + rt::int_str(rt::round32(w)) + " x " + rt::int_str(rt::round32(h)) +
           T(" nicht möglich (erlaubt 1 bis 32767 je Richtung)");
  }
  page->raster = raster;
  page->width_mm = width_mm;
  page->height_mm = height_mm;
  page->width = static_cast<int16_t>(w);
  page->height = static_cast<int16_t>(h);
  return "";
}

void draw_record(device::Device& d, const Page& p, const zev_graph::DrawingRecord& rec) {
  const Real* n = rec.n;
  switch (rec.figure) {
    case 'R':
      device::dev_rectangle(d, page_x(p, n[0]), page_y(p, n[1]), page_x(p, n[2]), page_y(p, n[3]));
      break;
    case 'L':
      device::dev_line(d, page_x(p, n[0]), page_y(p, n[1]), page_x(p, n[2]), page_y(p, n[3]));
      break;
    case 'K':
      device::dev_circle(d, page_x(p, n[0]), page_y(p, n[1]), page_x(p, n[2]));
      break;
    case 'B':
      // n[2] and n[3] are only rounded, not scaled; the radius takes the x scale.
      device::dev_arc(d, page_x(p, n[0]), page_y(p, n[1]), rt::round16(n[2]), rt::round16(n[3]), page_x(p, rec.r));
      break;
    default:
      break;
  }
}

std::string error_line(int16_t status) { return "Fehler : " + rt::int_str(status) + " aufgetreten!"; }

}  // namespace convert
