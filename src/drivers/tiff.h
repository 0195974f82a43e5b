// The TIFF driver: the raster driver behind interrupt 7Bh that writes the
// work file TIFF.TMP.
#pragma once

namespace drv_tiff {

// Sets the driver's defaults and, when not yet installed, hooks the
// interrupt and registers the exit handler that restores it.
void install();
// Tests: closes an open output file unwritten, restores the vector and
// forgets the installation.
void reset();

}  // namespace drv_tiff
