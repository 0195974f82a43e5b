// The page of the driver-based converters: its size for a tablet, and each
// drawing record scaled onto it and drawn on a device.
#pragma once

#include <cstdint>
#include <string>

#include "common/runtime.h"
#include "device/device.h"
#include "exchange/zev_graph.h"

namespace convert {

using rt::Real;

struct Page {
  bool raster = false;
  Real width_mm = 0, height_mm = 0;  // the tablet's W and H
  int16_t width = 0, height = 0;     // page_width, page_height
};

// The page of a variant (vector: 40 units per mm; raster: 300 pixels across)
// for a tablet of W x H mm. A size that is not above 0, or a page that does
// not fit 1 .. 32767 units each way, is refused: the answer is then the
// message (CP437) and the page is left as it was; "" when the page is good.
std::string page_size(bool raster, Real width_mm, Real height_mm, Page* page);

// Device coordinates of a drawing value: the division first, one rounding.
inline int16_t page_x(const Page& p, Real v) { return rt::round16(v / p.width_mm * p.width); }
inline int16_t page_y(const Page& p, Real v) { return rt::round16(v / p.height_mm * p.height); }

// One record on the page: rectangle, line, circle or arc; other letters
// draw nothing.
void draw_record(device::Device& d, const Page& p, const zev_graph::DrawingRecord& rec);

// "Fehler : " status " aufgetreten!"
std::string error_line(int16_t status);

}  // namespace convert
