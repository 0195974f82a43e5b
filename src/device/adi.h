// The driver call module: the kernel's side of the driver interrupts. Each
// call fills a register block, raises the vector (78h) or raster (7Bh) driver
// interrupt and reads the registers back.
#pragma once

#include <cstdint>

#include "device/adi_contract.h"
#include "platform/dos/vectors.h"

namespace adi {

// Status answers of the two starts.
enum : int16_t { kOk = 0, kNoDriver = -2, kDriverError = -3 };

// Resets the module: no handler, cleared registers. Called at program start.
void adi_module_init();

int16_t adi_vector_start();
int16_t adi_raster_start(int16_t width, int16_t height);
// Vector coordinates: x below 0 goes as 0, y is clamped to 0 .. h and turned
// upwards (CX = h - y).
void adi_move(int16_t x, int16_t y, int16_t h);
void adi_draw(int16_t x, int16_t y, int16_t h);
void adi_pen(int16_t n);
void adi_vector_end();
void adi_raster_end();
void adi_raster_abort();
// Sends one line of page memory: AX = bytes up to the last one with ink.
void adi_raster_line(int16_t line_in_band, int16_t line_number);

// The register block of the last call, as read back.
const dos::Regs& adi_last_regs();

}  // namespace adi
