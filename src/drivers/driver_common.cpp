#include "drivers/driver_common.h"

#include <algorithm>
#include <cstring>

#include "common/runtime.h"
#include "device/adi_contract.h"
#include "platform/dos/console.h"
#include "platform/dos/names.h"

namespace drv {
namespace {

constexpr uint16_t kRawMode = 0x20;  // device information bit 5

// Hands the first n bytes held to the host, unless a write has failed (then
// they are dropped, as the run time skips writes after an unchecked
// error); the rest moves to the front.
void host_write(BlockFile& f, size_t n) {
  if (n == 0) return;
  if (f.open && f.error == 0) {
    uint32_t written = 0;
    int e = dos::write(f.handle, f.buf.data(), static_cast<uint32_t>(n), &written);
    if (e == 0 && written < n) e = dos::kDiskFull;
    if (e != 0) f.error = e;
  }
  std::memmove(f.buf.data(), f.buf.data() + n, f.pos - n);
  f.pos -= n;
}

// Files open for writing. When the program ends without closing one (it
// stopped on a device or run-time error), the file is unfinished and is
// erased. A plain array: it must live until the exit chain has run.
BlockFile* g_open[16] = {};

void remember(BlockFile& f) {
  for (BlockFile*& slot : g_open)
    if (!slot) {
      slot = &f;
      return;
    }
}

void forget(BlockFile& f) {
  for (BlockFile*& slot : g_open)
    if (slot == &f) slot = nullptr;
}

void close_handle(BlockFile& f) {
  forget(f);
  if (f.open && f.owned) dos::close(f.handle);
  f.open = false;
  f.handle = -1;
}

void erase_unfinished_at_exit() {
  for (BlockFile*& f : g_open) {
    if (!f) continue;
    BlockFile& b = *f;
    f = nullptr;
    b.pos = 0;
    close_handle(b);
    if (b.owned) dos::erase(b.name);
  }
}

// A block file on an open handle, emptied, its handle in raw mode.
void take(BlockFile& f, dos::Handle h, bool owned) {
  f.handle = h;
  f.open = true;
  f.owned = owned;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    dos::exit_chain_add(erase_unfinished_at_exit);
  }
  remember(f);
  uint16_t info = 0;
  if (dos::get_device_info(h, &info) == 0) dos::set_device_info(h, info | kRawMode);
}

void clear(BlockFile& f, std::string_view name, size_t buffer_size) {
  bf_discard(f);
  f.name = std::string(name);
  f.size = std::min(buffer_size, BlockFile::kMaxBuffer);
  f.error = 0;
  f.pos = 0;
}

}  // namespace

int bf_create(BlockFile& f, std::string_view name, size_t buffer_size) {
  clear(f, name, buffer_size);
  dos::Handle h = -1;
  int e = dos::create(name, &h);
  if (e != 0) return e;
  take(f, h, true);
  return 0;
}

void bf_adopt(BlockFile& f, dos::Handle handle, std::string_view name, size_t buffer_size) {
  clear(f, name, buffer_size);
  take(f, handle, false);
}

void bf_gather_out(BlockFile& f) {
  while (f.pos >= BlockFile::kGather) host_write(f, BlockFile::kGather);
}

void bf_put(BlockFile& f, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), BlockFile::kGather - f.pos);
    std::memcpy(f.buf.data() + f.pos, bytes.data(), n);
    bytes.remove_prefix(n);
    bf_commit(f, n);
  }
}

void bf_put_zeros(BlockFile& f, size_t n) {
  while (n > 0) {
    size_t k = std::min(n, BlockFile::kGather - f.pos);
    std::memset(f.buf.data() + f.pos, 0, k);
    n -= k;
    bf_commit(f, k);
  }
}

void bf_write_block(BlockFile& f, const void* data, size_t n) {
  bf_put(f, std::string_view(static_cast<const char*>(data), n));
}

int bf_finish(BlockFile& f) {
  if (!f.open) return 0;
  host_write(f, f.pos);
  int e = f.error;
  forget(f);
  int c = f.owned ? dos::close(f.handle) : 0;
  f.open = false;
  f.handle = -1;
  f.error = 0;
  if (e == 0) e = c;
  if (e != 0 && f.owned) dos::erase(f.name);
  return e;
}

void bf_close(BlockFile& f) {
  if (bf_finish(f) != 0) rt::run_error(rt::kWriteError, "BlockWrite(" + f.name + ")");
}

void bf_discard(BlockFile& f) {
  close_handle(f);
  f.error = 0;
  f.pos = 0;
}

void hook_install(Hook& h, dos::ExitProc restore_proc) {
  if (h.installed) return;
  h.installed = true;
  h.saved = dos::get_vector(h.number);
  h.saved_segment = h.saved ? dos::far_register(&h.saved, sizeof h.saved) : 0;
  dos::set_vector(h.number, h.handler);
  dos::exit_chain_add(restore_proc);
}

void hook_restore(Hook& h) {
  if (!h.installed) return;
  dos::set_vector(h.number, h.saved);
  if (h.saved_segment) dos::far_unregister(h.saved_segment);
  h.installed = false;
  h.saved = nullptr;
  h.saved_segment = 0;
}

void identify(const Hook& h, dos::Regs& r) {
  r.ax = adi::kIdentifyAnswer;
  r.bx = 0;
  r.cx = h.saved_segment;
  r.dx = 0;
}

void raster_begin(RasterPage& p, const dos::Regs& r) {
  p.width = r.cx;
  p.height = r.dx;
  p.bytes_per_line = static_cast<uint16_t>((uint32_t{p.width} + 7) / 8);
  p.lines_received = 0;
}

bool raster_take_line(RasterPage& p, const dos::Regs& r, const uint8_t** data, uint16_t* ink) {
  if (p.lines_received >= p.height) return false;
  ++p.lines_received;
  uint16_t n = std::min(r.ax, p.bytes_per_line);
  *data = nullptr;
  *ink = 0;
  if (n == 0) return true;
  // Both ends of the n bytes must lie in the buffer's far region.
  const uint8_t* first = dos::far_resolve(r.cx, r.bx);
  if (!first || uint32_t{r.bx} + n - 1 > 0xFFFF || !dos::far_resolve(r.cx, static_cast<uint16_t>(r.bx + n - 1)))
    return true;
  *data = first;
  *ink = n;
  return true;
}

uint32_t raster_gap(RasterPage& p, const dos::Regs& r) {
  uint32_t line = r.dx;
  if (line > p.height || line <= p.lines_received + 1) return 0;
  uint32_t gap = line - 1 - p.lines_received;
  p.lines_received += gap;
  return gap;
}

uint32_t raster_missing(const RasterPage& p) { return p.lines_received < p.height ? p.height - p.lines_received : 0; }

uint8_t drive_of(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    char l = dos::names::upcase(path[0]);
    if (l >= 'A' && l <= 'Z') return static_cast<uint8_t>(l - 'A' + 1);
  }
  return 0;
}

// ---- The driver ------------------------------------------------------------

void driver_setup(Driver& d, const Format& f, void* state, std::string_view file_name, dos::Handle file) {
  d.format = &f;
  d.state = state;
  d.file_name = std::string(file_name);
  d.file = file;
  d.page = {};
  d.error = 0;
  if (f.defaults) f.defaults(d);
}

void install(Driver& d, const Format& f, void* state, dos::IntHandler entry, dos::ExitProc restore_proc) {
  driver_setup(d, f, state, f.file_name);
  d.hook.number = f.raster ? adi::kRasterInt : adi::kVectorInt;
  d.hook.handler = entry;
  hook_install(d.hook, restore_proc);
}

void reset(Driver& d) {
  bf_discard(d.out);
  hook_restore(d.hook);
  d.page = {};
}

namespace {

// The output file at start: the caller's, or created anew. Answers the DOS
// error of the create.
int open_output(Driver& d) {
  if (d.file < 0) return bf_create(d.out, d.file_name, d.format->buffer_size);
  bf_adopt(d.out, d.file, d.file_name, d.format->buffer_size);
  return 0;
}

// The file's end: written, closed, and a failure either stops the program
// or is kept for the caller.
void close_output(Driver& d) {
  if (d.stop_on_error) {
    bf_close(d.out);
    return;
  }
  int e = bf_finish(d.out);
  if (e != 0 && d.error == 0) d.error = e;
}

// End and abort of a vector driver: the tail, then the file is closed.
void vector_finish(Driver& d, bool aborted) {
  if (!d.out.open) return;
  if (d.format->tail) d.format->tail(d);
  if (aborted) con::write_line("Druck abgebrochen");
  close_output(d);
}

void vector_call(Driver& d, dos::Regs& r) {
  const Format& f = *d.format;
  int16_t x = static_cast<int16_t>(r.bx), y = static_cast<int16_t>(r.cx);
  uint8_t bl = r.bx & 0xFF;
  switch (r.ax & 0xFF) {
    case adi::kVStart:
      r.ax = adi::kVectorReady;
      r.bx = adi::kStartOut;
      d.error = open_output(d);
      if (d.error != 0) {
        r.ax = adi::kVectorNotReady;
        return;
      }
      if (f.defaults) f.defaults(d);
      if (f.head) f.head(d);
      break;
    case adi::kVEnd:
      vector_finish(d, false);
      break;
    case adi::kVMove:
      if (f.move) f.move(d, x, y);
      break;
    case adi::kVDraw:
      if (f.draw) f.draw(d, x, y);
      break;
    case adi::kVPen:
      if (f.pen) f.pen(d, static_cast<int16_t>(r.bx));
      break;
    case adi::kVSpeed:
      if (f.speed) f.speed(d, bl);
      break;
    case adi::kVLineType:
      if (f.line_type) f.line_type(d, bl);
      break;
    case adi::kVAbort:
      vector_finish(d, true);
      break;
    case adi::kVIdentify:
      identify(d.hook, r);
      break;
    default:
      break;  // the start notice and unknown codes
  }
}

void blank_lines(Driver& d, uint32_t n) {
  for (; n > 0; --n) d.format->line(d, nullptr, 0);
}

void raster_call(Driver& d, dos::Regs& r) {
  const Format& f = *d.format;
  if ((r.ax >> 8) != 0x80) {
    // A line transfer. Lines left out before it are written blank.
    const uint8_t* data = nullptr;
    uint16_t ink = 0;
    if (d.out.open) blank_lines(d, raster_gap(d.page, r));
    if (!raster_take_line(d.page, r, &data, &ink) || !d.out.open) return;
    f.line(d, data, ink);
    return;
  }
  switch (r.ax) {
    case adi::kRStart:
      r.ax = adi::kRasterReady;
      r.bx = adi::kStartOut;
      d.error = open_output(d);
      if (d.error != 0) {
        r.ax = adi::kRasterNotReady;
        return;
      }
      raster_begin(d.page, r);
      if (f.defaults) f.defaults(d);
      if (int e = f.raster_head ? f.raster_head(d) : 0) {
        // Refused: no file is left behind.
        bf_discard(d.out);
        if (d.file < 0) dos::erase(d.file_name);
        d.error = e;
        r.ax = adi::kRasterNotReady;
      }
      break;
    case adi::kREnd:
      // Lines the kernel did not send (bands below the drawing, an abort)
      // are written blank, so the file holds the height the header gives.
      if (!d.out.open) return;
      blank_lines(d, raster_missing(d.page));
      close_output(d);
      break;
    case adi::kRAbort:
      con::write_line("Druck abgebrochen");
      break;
    case adi::kRIdentify:
      identify(d.hook, r);
      break;
    default:
      break;
  }
}

}  // namespace

void handle_other(Driver& d, dos::Regs& r) {
  if (d.format->raster) raster_call(d, r);
  else vector_call(d, r);
}

void entry(void* driver, dos::Regs& r) { handle(*static_cast<Driver*>(driver), r); }

}  // namespace drv
