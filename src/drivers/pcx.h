// The PCX driver: the raster driver behind interrupt 7Bh that writes the
// work file pcx.tmp.
#pragma once

#include "drivers/driver_common.h"

namespace drv_pcx {

// The format keeps no state of its own beyond the shared raster page.
struct State {};

extern const drv::Format kFormat;

// The program's PCX driver (install, reset: see drv::ProgramDriver).
using Program = drv::ProgramDriver<kFormat, State>;
inline void install() { Program::install(); }
inline void reset() { Program::reset(); }

}  // namespace drv_pcx
