// Software interrupts between modules of one program.
//
// A DOS program reaches a resident driver by raising a software interrupt with
// its arguments in AX, BX, CX and DX. Here the interrupt vector table holds a
// handler function per vector; raising an interrupt calls the handler with the
// register block, which it may change. Far pointers passed in registers
// (segment:offset) name memory regions registered with far_register.
#pragma once

#include <cstdint>

namespace dos {

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

using IntHandler = void (*)(Regs&);

namespace detail {
// The vector table; set through set_vector.
extern IntHandler g_vectors[256];
}  // namespace detail

// INT 21h 35h / 25h.
IntHandler get_vector(uint8_t number);
void set_vector(uint8_t number, IntHandler handler);
// Raises a software interrupt: calls the handler in the vector, if any.
// Answers false (registers unchanged) when the vector is null. Inline: a
// driver gets one for every line drawn.
inline bool intr(uint8_t number, Regs& regs) {
  IntHandler h = detail::g_vectors[number];
  if (!h) return false;
  h(regs);
  return true;
}

// Far memory: a region gets a segment number of its own; offsets count bytes
// from its start. far_resolve answers null for an unknown segment or an
// offset past the region's end.
uint16_t far_register(void* base, uint32_t size);
void far_unregister(uint16_t segment);
uint8_t* far_resolve(uint16_t segment, uint16_t offset);

// Empties the vector table and the far regions; for tests.
void vectors_reset();

}  // namespace dos
