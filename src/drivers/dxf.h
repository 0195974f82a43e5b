// The DXF driver: the vector driver behind interrupt 78h that writes the
// work file DXF.TMP.
#pragma once

#include <cstdint>

#include "drivers/driver_common.h"

namespace drv_dxf {

// The format's state: the current point and the scaling of the coordinates.
struct State {
  int16_t cur_x = 0, cur_y = 0;
  double x_div = 2.0, y_div = 2.0;
  int decimals = 2;
};

extern const drv::Format kFormat;

// The program's DXF driver: sets its defaults and, when not yet installed,
// hooks the interrupt and registers the exit handler that restores it.
void install();
// Tests: closes an open output file unwritten, restores the vector and
// forgets the installation.
void reset();

}  // namespace drv_dxf
