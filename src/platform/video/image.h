// Loading an image for the underlay (underlay.h): PNG, JPEG, TIFF (its
// first page) or BMP, read from a DOS path through the DOS layer and
// decoded by the backends' image library into grey levels. An image whose
// head is no image of these formats, whose size is beyond kMaxPixels or
// beyond what the heap can give, is refused before it is decoded, so that a
// huge or damaged file costs a moment, not the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graph/underlay.h"

namespace underlay {

// The most pixels an underlay may have: an A3 sheet at 600 dpi fits.
constexpr uint64_t kMaxPixels = 80'000'000;
// The largest file read.
constexpr uint32_t kMaxFileBytes = 1u << 30;

enum class Problem {
  none,
  open,       // the file cannot be opened (dos_error tells why)
  read,       // a read failed
  no_image,   // not an image of the four formats
  too_large,  // more pixels than kMaxPixels, or a file beyond kMaxFileBytes
  memory,     // the heap cannot hold it
  damaged,    // its head is right, but it cannot be decoded
};

struct Loaded {
  ImagePtr image;
  Problem problem = Problem::none;
  int dos_error = 0;
  int width = 0, height = 0;
  // Dots per inch as the file records them; 0 when it says nothing.
  double dpi_x = 0, dpi_y = 0;
};

Loaded load_image(std::string_view dos_path);

}  // namespace underlay
