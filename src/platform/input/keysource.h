// Where kbd reads its keys: a backend (the window, the headless script) sets
// its source when graphics start; without one the terminal is read.
#pragma once

#include <cstdint>

namespace kbd {

struct KeySource {
  bool (*pressed)();
  uint8_t (*read)();
  // Whether keys can still come that are not pressed yet (a window can
  // always answer, a script until it is read to its end); null: no.
  bool (*can_answer)() = nullptr;
  // The shift keys held now, as shift_flags answers them; null: none.
  uint8_t (*shift_flags)() = nullptr;
};

// null returns to the terminal.
void set_key_source(const KeySource* source);

}  // namespace kbd
