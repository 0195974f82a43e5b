// The device state shared by the kernel's page and drawing halves.
#pragma once

#include <cstdint>

namespace device {

struct Device;

namespace detail {

// The mode's implementations, filled when the mode is chosen.
struct Ops {
  int16_t (*start)(Device& d);
  void (*line)(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void (*move_to)(Device& d, int16_t x, int16_t y);
  void (*line_to)(Device& d, int16_t x, int16_t y);
  void (*pixel)(Device& d, int16_t x, int16_t y, int16_t colour);
  void (*line_style)(Device& d, int16_t style, uint16_t pattern, int16_t thickness);
  void (*end_page)(Device& d);
  void (*close)(Device& d);
};

struct State {
  uint8_t mode = 1;
  bool open = false;
  int16_t width = 0, height = 0;
  bool rotated = false;
  int16_t status = 0;
  int16_t cur_x = 0, cur_y = 0;

  // Raster bands.
  int16_t lines_per_band = 0, band_count = 1, band_number = 1;
  int16_t band_first = 0, band_last = 0, band_offset = 0;
  int16_t next_line = 1;
  int16_t lowest = 0;
  void* extent = nullptr;  // leftmost and rightmost x per line, for fills
  uint32_t extent_size = 0;
  int16_t clip_x1 = 0, clip_y1 = 0, clip_x2 = 0, clip_y2 = 0;
  bool clip_on = false;

  // Drawing state.
  int16_t line_style = 0;
  int16_t thickness = 1, thickness_in_use = 1;
  uint8_t pattern[13] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t user_pattern[13] = {};
  int pat_bit = 0, pat_byte = 0;
  int16_t colour = 1;
  int16_t aspect_x = 1, aspect_y = 1;
  uint8_t arc_step = 6;
  int16_t arc_cx = 0, arc_cy = 0, arc_x1 = 0, arc_y1 = 0, arc_x2 = 0, arc_y2 = 0;
  int16_t dash[6] = {};
  double dash_phase = 0;
};

// The drawing operations of each mode (device_draw.cpp).
void vec_line(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void vec_move_to(Device& d, int16_t x, int16_t y);
void vec_line_to(Device& d, int16_t x, int16_t y);
void vec_pixel(Device& d, int16_t x, int16_t y, int16_t colour);
void vec_line_style(Device& d, int16_t style, uint16_t pattern, int16_t thickness);
void ras_line(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ras_move_to(Device& d, int16_t x, int16_t y);
void ras_line_to(Device& d, int16_t x, int16_t y);
void ras_pixel(Device& d, int16_t x, int16_t y, int16_t colour);
void ras_line_style(Device& d, int16_t style, uint16_t pattern, int16_t thickness);

}  // namespace detail
}  // namespace device
