// The PCX driver: the raster driver behind interrupt 7Bh that writes the
// work file pcx.tmp.
#pragma once

#include "drivers/driver_common.h"

namespace drv_pcx {

// The format keeps no state of its own beyond the shared raster page.
struct State {};

extern const drv::Format kFormat;

// The program's PCX driver: sets its defaults and, when not yet installed,
// hooks the interrupt and registers the exit handler that restores it.
void install();
// Tests: closes an open output file unwritten, restores the vector and
// forgets the installation.
void reset();

}  // namespace drv_pcx
