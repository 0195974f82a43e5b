// Grey 3D push buttons, check boxes and icon buttons, chosen by mouse click,
// hot-key letter or Enter on the focus. The module keeps no list of buttons:
// a dialog calls button for each of its buttons in every pass of its loop,
// and a button draws only when it must.
#pragma once

#include <cstdint>
#include <string_view>

namespace buttons {

// Numbered 1 to 50; [0] is unused.
extern bool button_redraw[51];
extern bool button_on[51];
// The button activated last (0 none) and the one with the keyboard focus.
extern uint8_t button_chosen;
extern uint8_t button_focus;

// Pictures of an unlabelled button.
enum : uint8_t {
  kIconNone = 0,
  kIconArrowUp = 1,
  kIconArrowDown = 2,
  kIconStroke = 3,
  kIconRing = 4,
  kIconRectangle = 5,
  kIconCheck = 6,
};

// Starts a dialog's buttons afresh: no key, no focus, nothing chosen, every
// button to be drawn, none on.
void buttons_reset();
// One pass for button a: tests its activation and draws it when needed.
void button(uint8_t a, uint8_t latching, uint8_t radio, uint8_t group_first, uint8_t group_last, int16_t x, int16_t y,
            int16_t w, int16_t h, uint8_t icon, std::string_view label, uint8_t hotkey_pos);
// The edge of a button's face inside its frame (x, y, w, h): `upper` on the
// top and left, `lower` on the bottom and right; white over black looks
// raised, dark grey over white sunk.
void bevel(int x, int y, int w, int h, int upper, int lower);
// Moves the focus within first..last for Tab and the arrow keys.
void button_keys(uint8_t sideways, uint8_t all_arrows, uint8_t spare, uint8_t first, uint8_t last);

}  // namespace buttons
