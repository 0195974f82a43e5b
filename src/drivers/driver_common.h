// What the four output drivers share: the output file written in blocks
// through a buffer, the hold on the driver interrupt, the raster page count
// and the handler that answers the kernel's calls. A driver file gives only
// its format: a Format record of what it writes for each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/adi_contract.h"
#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/vectors.h"

namespace drv {

// An output file written through a buffer of 512 or 1024 bytes: the buffer
// goes to the file in one block whenever it is full. A failed block write is
// kept pending and later writes are skipped, as the run time does after an
// unchecked error, until the file is closed.
// The blocks are handed to the host file system 64 KB at a time, as a disk
// cache would: the file's bytes and the moment a write error is reported
// (at the close) stay the same, with far fewer system calls. So the blocks
// are gathered in one buffer, and a driver writes its bytes straight into
// it (bf_room, bf_commit).
// A block file still open when the program ends is unfinished (the program
// stopped on an error before it closed its page): it is erased, so that no
// half-written file is taken for a result. A file opened by someone else
// (bf_adopt) is left to its owner.
struct BlockFile {
  static constexpr size_t kMaxBuffer = 1024;
  static constexpr size_t kGather = 65536;  // bytes handed to the host at once
  static constexpr size_t kRoom = 4096;     // the most that bf_room gives
  size_t size = kMaxBuffer;                 // buffer size of this driver
  std::string name;                         // DOS name, for the report
  dos::Handle handle = -1;
  bool open = false;
  bool owned = true;  // created by bf_create: closed here, erased when unfinished or failed
  int error = 0;      // pending DOS error of a block write
  size_t pos = 0;     // bytes held, always below kGather between calls
  std::vector<uint8_t> buf = std::vector<uint8_t>(kGather + kRoom);
};

// Creates the file anew, puts its handle into raw mode (device information
// bit 5) and empties the buffer. Answers the DOS error of the create.
int bf_create(BlockFile& f, std::string_view name, size_t buffer_size);
// The same on a file that the caller opened and closes (a replacement's
// temporary file): written from its start, never closed or erased here; the
// name is for the report only.
void bf_adopt(BlockFile& f, dos::Handle handle, std::string_view name, size_t buffer_size);
void bf_put(BlockFile& f, std::string_view bytes);
void bf_put_zeros(BlockFile& f, size_t n);
// Writes bytes to the file in one block, past the buffer.
void bf_write_block(BlockFile& f, const void* data, size_t n);
// Hands the 64 KB held to the host (bf_commit and bf_put call it).
void bf_gather_out(BlockFile& f);
// Room for n bytes (at most kRoom) at the end of what is held: the caller
// writes them there and then counts them with bf_commit.
inline char* bf_room(BlockFile& f, size_t n) {
  (void)n;
  return reinterpret_cast<char*>(f.buf.data() + f.pos);
}
inline void bf_commit(BlockFile& f, size_t n) {
  f.pos += n;
  if (f.pos >= BlockFile::kGather) bf_gather_out(f);
}
inline void bf_put(BlockFile& f, uint8_t b) {
  f.buf[f.pos] = b;
  bf_commit(f, 1);
}
// Writes the bytes held and closes the file. Answers the pending write error,
// or one of this last write or the close (0 when every byte reached the
// file); a file that failed is erased.
int bf_finish(BlockFile& f);
// bf_finish, and a failure stops the program with "Runtime error 101 at ...".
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

struct Driver;

// A driver's format: its work file and what it writes for each call. An
// entry left null answers its call with nothing.
struct Format {
  const char* file_name;  // the work file in the current directory
  size_t buffer_size;     // 512 or 1024
  bool raster;            // raster driver (7Bh) or vector driver (78h)
  // The format's state as the driver starts: at install and at every start.
  void (*defaults)(Driver& d);
  // Vector drivers: the head after the file is created, the tail written at
  // end and at abort, and the calls between.
  void (*head)(Driver& d);
  void (*tail)(Driver& d);
  void (*move)(Driver& d, int16_t x, int16_t y);
  void (*draw)(Driver& d, int16_t x, int16_t y);
  void (*pen)(Driver& d, int16_t n);
  void (*speed)(Driver& d, uint8_t n);
  void (*line_type)(Driver& d, uint8_t n);
  // Raster drivers: the head once the page size is known; a DOS error code
  // refuses the start (the file is then removed). Then each line: its first
  // `ink` bytes, the rest of the line zero; data null for a blank line.
  int (*raster_head)(Driver& d);
  void (*line)(Driver& d, const uint8_t* data, uint16_t ink);
};

// One driver: its format, the format's own state, and the shared parts.
struct Driver {
  const Format* format = nullptr;
  void* state = nullptr;  // the format's state record
  std::string file_name;  // the output file (a DOS name or path)
  // An output file opened by the caller (a replacement's temporary file),
  // written at start instead of creating file_name, which then only names
  // its drive and the file in reports; -1 for none.
  dos::Handle file = -1;
  BlockFile out;
  RasterPage page;
  Hook hook;
  // The program's driver stops the program with the run time's report when
  // its file cannot be written; a driver of a program that writes several
  // formats keeps the error in `error` instead and goes on.
  bool stop_on_error = true;
  int error = 0;  // DOS error of the create, of a write or of a refused start
};

// Gives a driver its format, state and output file (and the handle the file
// is open on, if the caller opened it) and sets the defaults.
void driver_setup(Driver& d, const Format& f, void* state, std::string_view file_name, dos::Handle file = -1);
// The program's driver of a format: sets it up under the format's work file
// name and, when not yet installed, hooks its interrupt with the given entry
// (a function that hands the registers to handle) and registers restore_proc,
// which puts the vector back when the program ends.
void install(Driver& d, const Format& f, void* state, dos::IntHandler entry, dos::ExitProc restore_proc);
// Tests: closes an open output file unwritten, restores the vector and
// forgets the installation.
void reset(Driver& d);
// The handler: answers one call of the kernel, the function in AX and the
// arguments in BX, CX and DX, and puts the results back into them. A draw
// or a move of a vector driver, the calls of every line, goes straight to
// the format inline; the others to handle_other.
void handle_other(Driver& d, dos::Regs& r);
inline void handle(Driver& d, dos::Regs& r) {
  const Format& f = *d.format;
  const uint8_t fn = r.ax & 0xFF;
  if (!f.raster && (fn == adi::kVDraw || fn == adi::kVMove)) {
    auto op = fn == adi::kVDraw ? f.draw : f.move;
    if (op) op(d, static_cast<int16_t>(r.bx), static_cast<int16_t>(r.cx));
    return;
  }
  handle_other(d, r);
}
// handle for a driver bound directly to a call module (adi::adi_bind).
void entry(void* driver, dos::Regs& r);

// The program's driver of a format, one per program: the driver and the
// format's state, the handler hooked on the interrupt and the exit handler
// that puts the vector back. A driver's header registers its format with
//   using Program = drv::ProgramDriver<kFormat, State>;
template <const Format& F, typename State>
struct ProgramDriver {
  static inline Driver driver;
  static inline State state;
  static void entry(dos::Regs& r) { handle(driver, r); }
  static void restore() { hook_restore(driver.hook); }
  // Sets the driver's defaults and, when not yet installed, hooks the
  // interrupt and registers the exit handler that restores it.
  static void install() { drv::install(driver, F, &state, entry, restore); }
  // Tests: closes an open output file unwritten, restores the vector and
  // forgets the installation.
  static void reset() { drv::reset(driver); }
};

// The raster page count, as the handler keeps it. Starts a page of CX x DX
// pixels.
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

// The drive of a DOS path as the DOS calls number it: 1 = A for "A:...",
// 0 (the current drive) without a drive letter.
uint8_t drive_of(std::string_view path);

}  // namespace drv
