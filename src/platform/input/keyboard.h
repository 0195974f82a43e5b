// The keyboard as the PC BIOS gives it: a character, or 0 followed by the scan
// code of an extended key. In a graphics program the keys come from the
// window (or the headless script); otherwise from standard input when it is a
// terminal, and never when it is not.
#pragma once

#include <cstdint>

namespace kbd {

// Scan codes of the extended keys the suite uses.
enum : uint8_t {
  kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPgUp = 73, kPgDn = 81,
  kHome = 71, kEnd = 79, kDel = 83,
};

bool key_pressed();
// Waits for a key; an extended key gives 0 and then its scan code.
uint8_t read_key();

}  // namespace kbd
