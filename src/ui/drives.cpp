#include "ui/drives.h"

#include "platform/dos/dos.h"

namespace drives {

uint8_t drive_letters[26];

void drive_table() {
  for (uint8_t& d : drive_letters) d = kNoDrive;
  uint8_t remembered = dos::current_drive();
  for (uint8_t n = 0; n < 26; ++n) {
    // Selecting a drive that does not exist leaves the current one.
    (void)dos::select_drive(n);
    if (dos::current_drive() == n) drive_letters[n] = static_cast<uint8_t>('A' + n);
  }
  (void)dos::select_drive(remembered);
}

}  // namespace drives
