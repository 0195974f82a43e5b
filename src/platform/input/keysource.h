// Where kbd reads its keys: a backend (the window, the headless script) sets
// its source when graphics start; without one the terminal is read.
#pragma once

#include <cstdint>

namespace kbd {

struct KeySource {
  bool (*pressed)();
  uint8_t (*read)();
};

// null returns to the terminal.
void set_key_source(const KeySource* source);

}  // namespace kbd
