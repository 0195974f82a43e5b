// What the four output drivers share: the output file written in blocks
// through a buffer, and the hooking of the driver's interrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/vectors.h"

namespace drv {

// An output file written through a buffer of 512 or 1024 bytes: the buffer
// goes to the file in one block whenever it is full. A failed block write is
// kept pending and later writes are skipped, as the run time does after an
// unchecked error; the close turns it into the run time's report.
// The blocks are handed to the host file system 64 KB at a time, as a disk
// cache would: the file's bytes and the moment a write error is reported
// (at the close) stay the same, with far fewer system calls.
struct BlockFile {
  static constexpr size_t kMaxBuffer = 1024;
  size_t size = kMaxBuffer;  // buffer size of this driver
  std::string name;          // DOS name, for the report
  dos::Handle handle = -1;
  bool open = false;
  int error = 0;  // pending DOS error of a block write
  size_t pos = 0;  // bytes held
  uint8_t buf[kMaxBuffer] = {};
  std::vector<uint8_t> gathered;  // blocks written, not yet on the host
};

// Creates the file anew, puts its handle into raw mode (device information
// bit 5) and empties the buffer. Answers the DOS error of the create.
int bf_create(BlockFile& f, std::string_view name, size_t buffer_size);
void bf_put(BlockFile& f, uint8_t b);
void bf_put(BlockFile& f, std::string_view bytes);
void bf_put_zeros(BlockFile& f, size_t n);
// Writes bytes to the file in one block, past the buffer.
void bf_write_block(BlockFile& f, const void* data, size_t n);
// Writes the bytes held and closes the file. A pending write error (or one
// of this last write or the close) stops the program with
// "Runtime error 101 at ...".
void bf_close(BlockFile& f);
// Closes without writing or reporting anything (refused start, tests).
void bf_discard(BlockFile& f);

// A driver's hold on its software interrupt.
struct Hook {
  uint8_t number = 0;
  dos::IntHandler handler = nullptr;
  bool installed = false;
  dos::IntHandler saved = nullptr;  // the vector found before hooking
  uint16_t saved_segment = 0;       // far pointer to `saved` (0 when null)
};

// When not yet installed: marks it, saves the current vector, sets the
// vector to the handler and registers restore_proc on the exit chain.
void hook_install(Hook& h, dos::ExitProc restore_proc);
// Puts the saved vector back if still installed and clears the mark.
void hook_restore(Hook& h);
// Forgets the hook without touching the vector table (tests).
void hook_forget(Hook& h);
// The identify call of both driver kinds: AX = 4753h, BX = 0 and CX:DX a
// far pointer to the replaced handler (0000:0000 when the vector was empty).
void identify(const Hook& h, dos::Regs& r);

// A raster page as the raster drivers count it, so that the file always
// holds exactly the page's lines.
struct RasterPage {
  uint16_t width = 0, height = 0;
  uint16_t bytes_per_line = 0;  // ceil(width / 8)
  uint32_t lines_received = 0;
};

// Starts a page of CX x DX pixels.
void raster_begin(RasterPage& p, const dos::Regs& r);
// Counts a line transfer and finds its ink bytes: AX of them (at most a
// line's worth) at BX = offset, CX = segment. When the buffer cannot be
// reached the line counts as blank (*ink = 0). Answers false for a line past
// the page height, which is dropped.
bool raster_take_line(RasterPage& p, const dos::Regs& r, const uint8_t** data, uint16_t* ink);
// Lines still owed at raster end (not sent, or after an abort).
uint32_t raster_missing(const RasterPage& p);
// Lines left out before this transfer: when its line number (DX, from 1)
// lies past the next line expected, as after an abort in an earlier band,
// the lines between are owed blank so that the line lands in its place.
// Counts them as received and answers how many to write.
uint32_t raster_gap(RasterPage& p, const dos::Regs& r);

}  // namespace drv
