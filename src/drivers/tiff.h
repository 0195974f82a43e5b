// The TIFF driver: the raster driver behind interrupt 7Bh that writes the
// work file TIFF.TMP.
#pragma once

#include <cstdint>

#include "drivers/driver_common.h"

namespace drv_tiff {

constexpr size_t kHeaderSize = 186;

// The format's state: the header, the template with the page size put in.
struct State {
  uint8_t header[kHeaderSize] = {};
};

extern const drv::Format kFormat;

// The program's TIFF driver (install, reset: see drv::ProgramDriver).
using Program = drv::ProgramDriver<kFormat, State>;
inline void install() { Program::install(); }
inline void reset() { Program::reset(); }

}  // namespace drv_tiff
