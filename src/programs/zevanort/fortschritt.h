// The converters' progress in the launcher's window: "Einen Moment bitte
// ...", which converter runs and how many are done, in a grey box of the
// suite's own style over what the tracing program left on the screen.
#pragma once

#include <string_view>

namespace fortschritt {

// done of total converters have ended; `running` is the format now
// converted (empty when all are done). Nothing without graphics.
void zeigen(int done, int total, std::string_view running);

}  // namespace fortschritt
