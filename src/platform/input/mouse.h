// The mouse driver, reached through software interrupt 33h (dos::intr) with
// functions 0 (reset: AX = FFFFh when installed, BX = buttons), 1 (show
// pointer), 2 (hide pointer), 3 (BX = buttons, CX = x, DX = y), 4 (put the
// pointer at CX, DX) and, as later drivers have it, the wheel: function 11h
// answers AX = 574Dh and CX bit 0 when the mouse has a wheel, and from then
// on function 3 gives in BH the wheel's notches since the last call (signed,
// negative turned up, away from the user), BL keeping the buttons. The
// graphics start (init_graph) hooks the driver into the vector unless
// ZEVANORT_MOUSE is "off", before the program makes its first mouse call.
#pragma once

namespace mouse {

constexpr unsigned char kMouseInt = 0x33;

// Hooks the driver into the vector table (init_graph does; for tests too).
void install();

}  // namespace mouse
