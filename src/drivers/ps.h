// The PostScript driver: the vector driver behind interrupt 78h that writes
// the work file PS1.TMP.
#pragma once

#include <cstdint>

#include "drivers/driver_common.h"

namespace drv_ps {

// The format's state: the current point of the file's path.
struct State {
  int16_t cur_x = 200, cur_y = 200;
  // False until the first move or draw after the start: the file has no
  // current point yet, so that call is written whatever its point.
  bool have_point = false;
};

extern const drv::Format kFormat;

// The program's PostScript driver (install, reset: see drv::ProgramDriver).
using Program = drv::ProgramDriver<kFormat, State>;
inline void install() { Program::install(); }
inline void reset() { Program::reset(); }

}  // namespace drv_ps
