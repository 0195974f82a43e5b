// Where clk takes its time from: a backend with a clock of its own (the
// headless backend's virtual time, the window that must keep answering while
// a program waits) sets its source when graphics start; without one the host
// clock is used.
#pragma once

#include <cstdint>

namespace clk {

struct ClockSource {
  uint64_t (*now_ms)();
  void (*delay_ms)(uint32_t ms);
  // Time of day in milliseconds since midnight; null takes the host's.
  uint32_t (*time_of_day_ms)();
};

// null returns to the host clock.
void set_clock_source(const ClockSource* source);

}  // namespace clk
