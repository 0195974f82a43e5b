// Internal to the DOS layer: the bookkeeping of the file handles, for the
// calls that open host files themselves (the replacement writer).
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

namespace dos::handles {

// A host descriptor of a file on drive n (0 = A) taken on as a DOS handle:
// read, write and close work on it, and an emulated disk counts its growth.
Handle adopt(int fd, int drive);
// Bytes that a file gives back to an emulated disk n when it goes or is
// replaced; never more free than the disk holds.
void give_back(int drive, uint64_t bytes);

}  // namespace dos::handles
