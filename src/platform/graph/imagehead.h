// What the head of an image file says before the image is decoded: its
// format, its size in pixels and, where the file records it, its
// resolution. So that an image too large to hold is refused before any
// memory is spent on it, and a scan can be laid under a drawing at its true
// size. Reads only the bytes given, never beyond them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imagehead {

enum class Format { unknown, png, jpeg, tiff, bmp };

struct Head {
  Format format = Format::unknown;
  uint32_t width = 0, height = 0;
  // Dots per inch across and down; 0 where the file says nothing usable.
  double dpi_x = 0, dpi_y = 0;
};

// Reads the head of the file's first bytes (a few kilobytes are enough for
// the usual files; a TIFF may keep its directory anywhere, so give it the
// whole file). unknown, with no size, for anything else or a head that is
// cut short or damaged.
Head read(const uint8_t* data, size_t size);

}  // namespace imagehead
