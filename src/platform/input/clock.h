// Time: waiting and the time of day. Virtual under the headless backend.
#pragma once

#include <cstdint>

namespace clk {

void delay_ms(uint32_t ms);
// Milliseconds since an arbitrary start; for polling loops.
uint64_t now_ms();
void get_time(uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* hundredths);

}  // namespace clk
