// The start check of the launcher's children: start.inf holds "1" only while
// the launcher's chain runs.
#pragma once

namespace starten {

// True when the first character of the first line of start.inf is "1".
bool started_by_launcher();
// The standard refusal on standard output.
void refuse_start();

}  // namespace starten
