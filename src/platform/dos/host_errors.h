// Internal to the host side of the DOS layer (host.cpp, host_dirs.cpp): the
// DOS error code of a host error, and the check that an opened descriptor
// is a plain file.
#pragma once

#include "platform/dos/dos.h"

namespace dos::host {

// The DOS code of an errno; not_found for ENOENT (2 for a file, 3 where a
// folder is meant).
int errno_to_dos(int e, int not_found = kFileNotFound);
// Keeps a descriptor only for a regular file, then in blocking mode; closes
// it and answers 5 for anything else.
int regular_only(int r, int* fd);

}  // namespace dos::host
