// A recording driver on the vector (78h) and raster (7Bh) interrupts, for
// testing the kernel and the call module in one process.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "device/adi.h"
#include "device/device.h"
#include "device/pagemem.h"
#include "platform/dos/heap.h"
#include "platform/dos/vectors.h"

namespace stub {

struct Call {
  uint16_t ax, bx, cx, dx;
  std::vector<uint8_t> line;  // raster line transfers: the whole buffer
};

inline std::vector<Call> calls;
inline uint16_t vector_start_answer = 0;
inline uint16_t raster_start_answer = 1;
inline uint16_t raster_width = 0;

inline void vector_handler(dos::Regs& r) {
  calls.push_back({r.ax, r.bx, r.cx, r.dx, {}});
  if ((r.ax & 0xFF) == adi::kVStart) {
    r.ax = vector_start_answer;
    r.bx = 0;
  }
}

inline void raster_handler(dos::Regs& r) {
  Call c{r.ax, r.bx, r.cx, r.dx, {}};
  if ((r.ax >> 8) != 0x80) {
    const uint8_t* p = dos::far_resolve(r.cx, r.bx);
    for (int i = 0; p && i < (raster_width + 7) / 8; ++i) c.line.push_back(p[i]);
  }
  calls.push_back(c);
  if (r.ax == adi::kRStart) {
    raster_width = r.cx;
    r.ax = raster_start_answer;
    r.bx = 0;
  }
}

// A clean program state with both stub drivers hooked.
inline void setup(bool hook = true) {
  dos::vectors_reset();
  heap::set_capacity(0);
  pagemem::mem_set_capacity(0);
  pagemem::mem_module_init();
  adi::adi_module_init();
  device::dev_reset();
  calls.clear();
  vector_start_answer = 0;
  raster_start_answer = 1;
  raster_width = 0;
  if (hook) {
    dos::set_vector(adi::kVectorInt, vector_handler);
    dos::set_vector(adi::kRasterInt, raster_handler);
  }
}

// The line transfers among the calls.
inline std::vector<Call> lines() {
  std::vector<Call> out;
  for (const auto& c : calls)
    if ((c.ax >> 8) != 0x80 && !c.line.empty()) out.push_back(c);
  return out;
}

}  // namespace stub
