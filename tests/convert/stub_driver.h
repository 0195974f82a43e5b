// A recording driver for the converter program in tests: hooked on both
// driver interrupts, it writes every call as a line of STUB.TMP.
#pragma once

namespace drv_stub {

void install();

}  // namespace drv_stub
