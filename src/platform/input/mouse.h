// The mouse driver, reached through software interrupt 33h (dos::intr) with
// functions 0 (reset: AX = FFFFh when installed, BX = buttons), 1 (show
// pointer), 2 (hide pointer) and 3 (BX = buttons, CX = x, DX = y). The driver
// hooks the vector at program start unless ZEVANORT_MOUSE is "off".
#pragma once

namespace mouse {

constexpr unsigned char kMouseInt = 0x33;

// Hooks the driver into the vector table (done at program start; for tests).
void install();

}  // namespace mouse
