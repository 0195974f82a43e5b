// The driver call module: the kernel's side of the driver interrupts. Each
// call fills a register block, raises the vector (78h) or raster (7Bh) driver
// interrupt and reads the registers back.
//
// A converter links one driver, which hooks its interrupt: the program's call
// module finds it in the vector table, as the contract has it. A program
// that writes several formats at once binds the drivers to a call module of
// their own instead: each call then goes to every bound driver in turn,
// each with its own copy of the register block, as if each sat behind the
// interrupt alone.
#pragma once

#include <cstdint>

#include "device/adi_contract.h"
#include "platform/dos/vectors.h"

namespace pagemem {
struct PageMemory;
}

namespace adi {

// Status answers of the two starts.
enum : int16_t { kOk = 0, kNoDriver = -2, kDriverError = -3 };

// A driver bound directly: its entry and its own state.
using DriverEntry = void (*)(void* driver, dos::Regs& regs);

constexpr int kMaxBound = 4;

struct CallModule {
  dos::IntHandler handler = nullptr;  // found in the vector when a driver was last started
  // Drivers bound directly; with none bound the vector table is used.
  int bound = 0;
  DriverEntry entry[kMaxBound] = {};
  void* driver[kMaxBound] = {};
  bool refused[kMaxBound] = {};        // refused its start: gets no further calls
  dos::Regs regs;                      // of the last call, as read back
  pagemem::PageMemory* mem = nullptr;  // the line buffer of raster line calls
};

// The program's call module; it sends raster lines from the program's page
// memory.
CallModule& adi_program();

// Resets the module: no handler, cleared registers. Called at program start.
// Bound drivers stay bound.
void adi_module_init(CallModule& c);
// Binds a driver directly (at most kMaxBound); answers false when full.
bool adi_bind(CallModule& c, DriverEntry entry, void* driver);
// Whether the i-th bound driver refused its start.
bool adi_refused(const CallModule& c, int i);

int16_t adi_vector_start(CallModule& c);
int16_t adi_raster_start(CallModule& c, int16_t width, int16_t height);
// Raises the interrupt with the registers of c.regs, if a driver was found
// at start (or to every bound driver), and reads them back. Inline for the
// driver behind the interrupt: every line of the drawing is a call.
void adi_raise_bound(CallModule& c);
inline void adi_raise(CallModule& c, uint8_t number) {
  if (c.bound == 0) {
    if (c.handler) dos::intr(number, c.regs);
    return;
  }
  adi_raise_bound(c);
}
// Vector coordinates: x below 0 goes as 0, y is clamped to 0 .. h and turned
// upwards (CX = h - y). Inline: every line of the drawing is one of them.
inline void adi_vector_point(CallModule& c, uint16_t function, int16_t x, int16_t y, int16_t h) {
  const int32_t yc = y < 0 ? 0 : y > h ? h : y;
  c.regs = dos::Regs{function, static_cast<uint16_t>(x < 0 ? 0 : x), static_cast<uint16_t>(h - yc), 0};
  adi_raise(c, kVectorInt);
}
inline void adi_move(CallModule& c, int16_t x, int16_t y, int16_t h) { adi_vector_point(c, kVMove, x, y, h); }
inline void adi_draw(CallModule& c, int16_t x, int16_t y, int16_t h) { adi_vector_point(c, kVDraw, x, y, h); }
void adi_pen(CallModule& c, int16_t n);
void adi_vector_end(CallModule& c);
void adi_raster_end(CallModule& c);
void adi_raster_abort(CallModule& c);
// Sends one line of page memory: AX = bytes up to the last one with ink.
void adi_raster_line(CallModule& c, int16_t line_in_band, int16_t line_number);

// The same on the program's call module.
inline void adi_module_init() { adi_module_init(adi_program()); }
inline int16_t adi_vector_start() { return adi_vector_start(adi_program()); }
inline int16_t adi_raster_start(int16_t width, int16_t height) {
  return adi_raster_start(adi_program(), width, height);
}
inline void adi_move(int16_t x, int16_t y, int16_t h) { adi_move(adi_program(), x, y, h); }
inline void adi_draw(int16_t x, int16_t y, int16_t h) { adi_draw(adi_program(), x, y, h); }
inline void adi_pen(int16_t n) { adi_pen(adi_program(), n); }
inline void adi_vector_end() { adi_vector_end(adi_program()); }
inline void adi_raster_end() { adi_raster_end(adi_program()); }
inline void adi_raster_abort() { adi_raster_abort(adi_program()); }
inline void adi_raster_line(int16_t line_in_band, int16_t line_number) {
  adi_raster_line(adi_program(), line_in_band, line_number);
}

// The register block of the last call, as read back.
const dos::Regs& adi_last_regs(const CallModule& c);
inline const dos::Regs& adi_last_regs() { return adi_last_regs(adi_program()); }

}  // namespace adi
