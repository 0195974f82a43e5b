// The device kernel: one page in vector or raster mode, drawn with lines,
// rectangles, circles and arcs, handed to the output driver through the
// driver call module. Raster pages live in page memory and are painted in
// bands when they do not fit at once.
//
// The state of one page is a Device record. A converter has one, the
// program's device, on the program's page memory and call module; the
// operations without a Device argument use it. A program that draws several
// pages at once keeps a Device for each, with their own page memory and
// call module.
#pragma once

#include <cstdint>
#include <string>

#include "device/adi.h"
#include "device/device_state.h"
#include "device/pagemem.h"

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

struct Device {
  detail::State s;
  const detail::Ops* ops = nullptr;
  pagemem::PageMemory* mem = nullptr;
  adi::CallModule* call = nullptr;
  // Esc or Ctrl-C waiting on the keyboard stops the band being sent. A tool
  // that runs without a console turns it off.
  bool keys_stop_band = true;
};

// The program's device, on the program's page memory and call module.
Device& dev_program();

// Sets up a device of its own on the given page memory and call module
// (whose line buffer it points at that page memory) and resets it.
void dev_init(Device& d, pagemem::PageMemory* mem, adi::CallModule* call);
// Resets the device state and registers the exit handler that gives the
// program's page memory back however the program ends. Called once at
// program start, after page memory and the call module.
void dev_module_init();
// Resets the device state only.
void dev_reset(Device& d);

// Opens a page. A page smaller than 1 x 1 is refused with -11 before the
// driver is started.
void dev_open(Device& d, uint8_t mode, int16_t width, int16_t height, uint8_t rotated);
// The status; reading it resets it to 0.
int16_t dev_result(Device& d);
void dev_end_page(Device& d);
bool dev_done(const Device& d);
void dev_close(Device& d);

// Drawing (device coordinates, y downwards; angles in whole degrees).
void dev_move_to(Device& d, int16_t x, int16_t y);
void dev_line_to(Device& d, int16_t x, int16_t y);
void dev_line(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void dev_rectangle(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void dev_circle(Device& d, int16_t x, int16_t y, int16_t r);
void dev_arc(Device& d, int16_t x, int16_t y, int16_t a1, int16_t a2, int16_t r);
void dev_put_pixel(Device& d, int16_t x, int16_t y, int16_t colour);
// Line style 0 solid, 1 to 4 patterned; pattern is the user pattern of
// style 4 (its two bytes, high byte first, repeated over the thirteen).
void dev_set_line_style(Device& d, int16_t style, uint16_t pattern, int16_t thickness);

// Texts of a status, CP437.
std::string dev_message_en(int16_t code);
std::string dev_message_de(int16_t code);

// The sine and cosine of whole degrees 0 .. 359, correctly rounded.
double dev_sin(int a);
double dev_cos(int a);

// A look at the band state, for tests.
struct BandInfo {
  int16_t lines_per_band, band_count, band_number, band_first, band_last, next_line, lowest;
};
BandInfo dev_band_info(const Device& d);

// The same operations on the program's device.
inline void dev_reset() { dev_reset(dev_program()); }
inline void dev_open(uint8_t mode, int16_t width, int16_t height, uint8_t rotated) {
  dev_open(dev_program(), mode, width, height, rotated);
}
inline int16_t dev_result() { return dev_result(dev_program()); }
inline void dev_end_page() { dev_end_page(dev_program()); }
inline bool dev_done() { return dev_done(dev_program()); }
inline void dev_close() { dev_close(dev_program()); }
inline void dev_move_to(int16_t x, int16_t y) { dev_move_to(dev_program(), x, y); }
inline void dev_line_to(int16_t x, int16_t y) { dev_line_to(dev_program(), x, y); }
inline void dev_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { dev_line(dev_program(), x1, y1, x2, y2); }
inline void dev_rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  dev_rectangle(dev_program(), x1, y1, x2, y2);
}
inline void dev_circle(int16_t x, int16_t y, int16_t r) { dev_circle(dev_program(), x, y, r); }
inline void dev_arc(int16_t x, int16_t y, int16_t a1, int16_t a2, int16_t r) {
  dev_arc(dev_program(), x, y, a1, a2, r);
}
inline void dev_put_pixel(int16_t x, int16_t y, int16_t colour) { dev_put_pixel(dev_program(), x, y, colour); }
inline void dev_set_line_style(int16_t style, uint16_t pattern, int16_t thickness) {
  dev_set_line_style(dev_program(), style, pattern, thickness);
}
inline BandInfo dev_band_info() { return dev_band_info(dev_program()); }

}  // namespace device
