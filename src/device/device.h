// The device kernel: one page in vector or raster mode, drawn with lines,
// rectangles, circles and arcs, handed to the one output driver through the
// driver call module. Raster pages live in page memory and are painted in
// bands when they do not fit at once.
#pragma once

#include <cstdint>
#include <string>

namespace device {

enum : uint8_t { kRaster = 0, kVector = 1 };

// Status codes the kernel sets itself.
enum : int16_t {
  kOk = 0,
  kNoDriver = -2,
  kDriverError = -3,
  kMemoryUnit = -4,
  kNoMemory = -5,
  kNoFillMemory = -6,
  kGeneric = -11,
};

// Resets the device state and registers the exit handler that gives page
// memory back however the program ends. Called once at program start, after
// page memory and the call module.
void dev_module_init();
// Resets the device state only (tests).
void dev_reset();

// Opens a page. A page smaller than 1 x 1 is refused with -11 before the
// driver is started.
void dev_open(uint8_t mode, int16_t width, int16_t height, uint8_t rotated);
// The status; reading it resets it to 0.
int16_t dev_result();
// Texts of a status, CP437.
std::string dev_message_en(int16_t code);
std::string dev_message_de(int16_t code);
void dev_end_page();
bool dev_done();
void dev_close();

// Drawing (device coordinates, y downwards; angles in whole degrees).
void dev_move_to(int16_t x, int16_t y);
void dev_line_to(int16_t x, int16_t y);
void dev_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void dev_rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void dev_circle(int16_t x, int16_t y, int16_t r);
void dev_arc(int16_t x, int16_t y, int16_t a1, int16_t a2, int16_t r);
void dev_put_pixel(int16_t x, int16_t y, int16_t colour);
// Line style 0 solid, 1 to 4 patterned; pattern is the user pattern of
// style 4 (its two bytes, high byte first, repeated over the thirteen).
void dev_set_line_style(int16_t style, uint16_t pattern, int16_t thickness);

// The sine and cosine of whole degrees 0 .. 359, correctly rounded.
double dev_sin(int a);
double dev_cos(int a);

// A look at the band state, for tests.
struct BandInfo {
  int16_t lines_per_band, band_count, band_number, band_first, band_last, next_line, lowest;
};
BandInfo dev_band_info();

}  // namespace device
