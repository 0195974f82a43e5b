// The PostScript driver: the vector driver behind interrupt 78h that writes the
// work file PS1.TMP.
#pragma once

namespace drv_ps {

// Sets the driver's defaults and, when not yet installed, hooks the
// interrupt and registers the exit handler that restores it.
void install();
// Tests: closes an open output file unwritten, restores the vector and
// forgets the installation.
void reset();

}  // namespace drv_ps
