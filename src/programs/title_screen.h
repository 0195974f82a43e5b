// The title screen of oeffnen and setup: a blue screen with the product name
// and version in a grey panel, and for setup a second panel "SETUP".
#pragma once

namespace title {

// The version line reads "Version " and this.
extern const char* const version;

// Draws the title screen over whatever is shown; needs screen_start. Leaves
// font 0 at size 1, thin solid lines and the drawing colour black.
void title_screen(bool setup_panel);

}  // namespace title
