// Saved screen areas: the pixels under a window, kept on the heap or, when
// the heap is short or the image too large, in a temporary file fenNNNNN.tmp
// one pixel row at a time. Also the toolkit's grey 3D box with up to 12
// lines of text, free temporary names and a heap allocation that reports
// failure instead of ending the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fenster {

// Memory mode: file_name empty, buffer holds the whole image. File mode:
// file_name names the temporary file. Empty: neither.
struct saved_area {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint16_t size = 0;  // whole image in memory mode, one row in file mode
  void* buffer = nullptr;
  std::string file_name;
};

// Not enough memory.
constexpr int16_t kNoMemory = -102;

// Result of the last save_area / restore_area: 0, kNoMemory, a DOS error code
// or a graphics result code.
extern int16_t area_result;
// A failing save or restore rings the bell while this is true.
extern bool area_beep;
// The lines box3d shows, numbered 1 to 12.
extern std::string box_lines[13];

// Saves the rectangle (x1, y1)-(x2, y2). to_file = 0 clears the record first;
// to_file = 1 forces file mode and takes the record's file name as template.
void save_area(saved_area& area, uint8_t to_file, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Puts the pixels back; release = 1 also frees the memory, erases the file
// and leaves the area empty.
void restore_area(saved_area& area, uint8_t release);

// The grey box with the box_lines: left-aligned (1) or centred (0), the first
// line top pixels below y1, the next ones pitch apart. A line as wide as the
// box or wider rings the bell and no text is drawn.
void box3d(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t left_aligned, uint16_t top, uint16_t pitch);

// A name that names no file yet: the template's directory, the first three
// letters of its name, five random figures and its extension.
std::string temp_name(std::string_view templ);
// True when the file can be opened for reading; false for an empty name.
bool file_exists(std::string_view name);

// A heap block of size bytes, or false and no block; never ends the program.
bool heap_alloc(void*& p, uint16_t size);
void heap_free(void*& p, uint16_t size);

// Back to the state at program start (areas owned by callers are not
// touched); for tests.
void fenster_reset();

}  // namespace fenster
