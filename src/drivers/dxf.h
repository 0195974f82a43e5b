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
  bool halves = true;  // the usual scaling: divisors 2.0, 2 decimals
  // The current point's two coordinate fields as the last LINE wrote them
  // for its end, so that the next LINE of a chain starts with a copy.
  char cur_fields[20] = {};
  bool cur_fields_ok = false;
};

extern const drv::Format kFormat;

// The program's DXF driver (install, reset: see drv::ProgramDriver).
using Program = drv::ProgramDriver<kFormat, State>;
inline void install() { Program::install(); }
inline void reset() { Program::reset(); }

}  // namespace drv_dxf
