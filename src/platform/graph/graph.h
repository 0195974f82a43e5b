// The graphics library of the interactive programs: one framebuffer of the
// mode's size in the 16 standard palette colours, and the drawing operations
// the toolkit uses, with the classic library's result codes.
//
// Texts are CP437. Coordinates are pixels, x to the right, y downwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace graph {

// Result codes.
enum : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

enum : int { kDefaultFont = 0, kTriplexFont = 1 };
enum : int { kHorizDir = 0 };
enum : int { kLeftText = 0, kCenterText = 1, kRightText = 2 };
enum : int { kBottomText = 0, kTopText = 2 };  // vertical justification
enum : int { kNormWidth = 1, kThickWidth = 3 };
enum : int { kCopyPut = 0 };

// Graphics start and end (init_graph, close_graph) come with the backends:
// platform/video/video.h.

// The last result code; reading it resets it to grOk.
int graph_result();
// The library's own text for a result code.
std::string grapherror_msg(int code);

// The largest coordinates of the mode; they answer before a start too.
int get_max_x();
int get_max_y();

// Every drawing call below, made before a successful init_graph, ends the
// program with "BGI Error: Graphics not initialized (use InitGraph)" and
// exit code 1.
void set_color(int color);
int get_color();
// Solid fill in a colour (the only fill style the suite uses).
void set_fill_style_solid(int color);
// Filled bar without outline, in the fill colour.
void bar(int x1, int y1, int x2, int y2);
void line(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
// Solid line style, thickness kNormWidth or kThickWidth.
void set_line_thickness(int thickness);
void put_pixel(int x, int y, int color);
int get_pixel(int x, int y);

// Font kDefaultFont (8 x 8 bitmap, size n scales the cell to 8n x 8n) or
// kTriplexFont (stroked); char_size 1 to 10. Only horizontal text is drawn.
void set_text_style(int font, int direction, int char_size);
void set_text_justify(int horiz, int vert);
void out_text_xy(int x, int y, std::string_view text);
int text_width(std::string_view text);
int text_height(std::string_view text);

// Image of a rectangle: bytes needed, 0 for an image of 64 KB or more. The
// size is the classic planar one, 6 + height x 4 x ceil(width / 8).
uint32_t image_size(int x1, int y1, int x2, int y2);
// get_image of 64 KB or more, or into no buffer, sets grError. put_image ops
// beyond copy: 1 XOR, 2 OR, 3 AND, 4 NOT (copy of the inverse).
void get_image(int x1, int y1, int x2, int y2, void* buffer);
void put_image(int x, int y, const void* buffer, int op);
// The same for an image read from outside the program (a file): an image
// whose head claims more than buffer_size bytes is not drawn, grError.
void put_image(int x, int y, const void* buffer, uint32_t buffer_size, int op);

// A block of w x h pixels, one palette index a byte, row after row with
// `stride` bytes from one row to the next, put at (x, y) in one step and
// clipped to the screen (a program's own picture of a screen part, put back
// as a whole instead of pixel by pixel).
void put_pixels(int x, int y, int w, int h, const uint8_t* pixels, int stride);

// The framebuffer, one palette index per pixel, row after row; for the
// backends and for tests.
const uint8_t* framebuffer();
int screen_width();
int screen_height();
// RGB of a palette colour.
uint32_t palette_rgb(int color);

// Recording of drawing operations, for layout tests. The operations and
// their args:
//   "bar"        x1, y1, x2, y2 (corners ordered), fill colour
//   "line"       x1, y1, x2, y2, colour, thickness
//   "rectangle"  x1, y1, x2, y2, colour, thickness
//   "circle"     x, y, radius, colour, thickness
//   "pixel"      x, y, colour
//   "text"       x, y, colour, font, size, horizontal and vertical
//                justification, with the text in `text`
//   "get_image"  x1, y1, x2, y2 (ordered)
//   "put_image"  x, y, width, height, op
//   "put_pixels" x, y, width, height
struct Op {
  std::string name;
  std::vector<int> args;
  std::string text;  // for "text": the text drawn (CP437)
};
void record(bool on);
const std::vector<Op>& recorded();
void clear_recorded();

}  // namespace graph
