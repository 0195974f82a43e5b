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
  // The program took a close request, and it ends because of one (the
  // launcher's window hears of both); may be null.
  void (*close_taken)() = nullptr;
  void (*ended_by_close)() = nullptr;
  // The shift keys held now, as shift_flags answers them; null: none.
  uint8_t (*shift_flags)() = nullptr;
};

// null returns to the terminal.
void set_key_source(const KeySource* source);

// A backend's window was asked to close; any thread. Waits as input for a
// program that takes close requests, else ends the program (the backend
// hears of it as of a close taken that ended the program).
void close_arrived();
// Forgets a close request and the program's way of taking them; for tests.
void close_reset();

}  // namespace kbd
