// Which drive letters exist, for the file dialog's drive list. Found by
// selecting each drive in turn and asking which one is current, so that no
// disk is read and an empty floppy drive raises no error.
#pragma once

#include <cstdint>

namespace drives {

constexpr uint8_t kNoDrive = 255;

// Drives A (0) to Z (25): the letter when the drive exists, else kNoDrive.
extern uint8_t drive_letters[26];

// Fills drive_letters; the current drive is the same afterwards.
void drive_table();

}  // namespace drives
