// Scripted mouse and a virtual clock for toolkit tests in this process, to
// go with uitest::feed_keys: the pointer and buttons come from a list of
// states, one per read of mouse driver function 3, and delays only add up.
#pragma once

#include <cstdint>
#include <vector>

namespace uitest {

struct MouseState {
  int x = 0, y = 0, buttons = 0;
};

// Each mouse read takes the next state; when they are used up the pointer
// stays where the last one left it, with no button down. Also makes the
// clock virtual (from 0) until the next start_headless.
void feed_mouse(const std::vector<MouseState>& states);
// More states for the reads to come; the clock and the delays go on.
void queue_mouse(const std::vector<MouseState>& states);
// Reads of function 3 since feed_mouse.
int mouse_reads();
// The delays asked for since feed_mouse, in milliseconds, and the virtual time.
const std::vector<uint32_t>& delays();
uint64_t virtual_ms();

}  // namespace uitest
