#include "drivers/driver_common.h"

#include <algorithm>
#include <cstring>

#include "device/adi_contract.h"
#include "common/runtime.h"

namespace drv {
namespace {

constexpr uint16_t kRawMode = 0x20;  // device information bit 5

constexpr size_t kGather = 65536;

void host_write(BlockFile& f) {
  if (f.gathered.empty()) return;
  if (f.open && f.error == 0) {
    uint32_t written = 0;
    uint32_t n = static_cast<uint32_t>(f.gathered.size());
    int e = dos::write(f.handle, f.gathered.data(), n, &written);
    if (e == 0 && written < n) e = dos::kDiskFull;
    if (e != 0) f.error = e;
  }
  f.gathered.clear();
}

// Files with gathered blocks. When the program ends without closing one (a
// device error stops the converter), the blocks written so far still reach
// the file, as they would have block by block. A plain array: it must live
// until the exit chain has run.
BlockFile* g_open[8] = {};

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

void write_gathered_at_exit() {
  for (BlockFile* f : g_open)
    if (f) host_write(*f);
}

void write_block(BlockFile& f, const void* data, size_t n) {
  if (!f.open || f.error != 0 || n == 0) return;
  const uint8_t* b = static_cast<const uint8_t*>(data);
  f.gathered.insert(f.gathered.end(), b, b + n);
  if (f.gathered.size() >= kGather) host_write(f);
}

void flush(BlockFile& f) {
  write_block(f, f.buf, f.pos);
  std::memset(f.buf, 0, f.pos);
  f.pos = 0;
}

}  // namespace

int bf_create(BlockFile& f, std::string_view name, size_t buffer_size) {
  bf_discard(f);
  f.name = std::string(name);
  f.size = std::min(buffer_size, BlockFile::kMaxBuffer);
  f.error = 0;
  f.pos = 0;
  std::memset(f.buf, 0, sizeof f.buf);
  dos::Handle h = -1;
  int e = dos::create(name, &h);
  if (e != 0) return e;
  f.handle = h;
  f.open = true;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    dos::exit_chain_add(write_gathered_at_exit);
  }
  remember(f);
  uint16_t info = 0;
  if (dos::get_device_info(h, &info) == 0) dos::set_device_info(h, info | kRawMode);
  return 0;
}

void bf_put(BlockFile& f, uint8_t b) {
  f.buf[f.pos++] = b;
  if (f.pos == f.size) flush(f);
}

void bf_put(BlockFile& f, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), f.size - f.pos);
    std::memcpy(f.buf + f.pos, bytes.data(), n);
    f.pos += n;
    bytes.remove_prefix(n);
    if (f.pos == f.size) flush(f);
  }
}

void bf_put_zeros(BlockFile& f, size_t n) {
  while (n > 0) {
    size_t k = std::min(n, f.size - f.pos);
    f.pos += k;  // the buffer is kept cleared behind pos
    n -= k;
    if (f.pos == f.size) flush(f);
  }
}

void bf_write_block(BlockFile& f, const void* data, size_t n) { write_block(f, data, n); }

void bf_close(BlockFile& f) {
  if (!f.open) return;
  flush(f);
  host_write(f);
  forget(f);
  int e = dos::close(f.handle);
  f.open = false;
  f.handle = -1;
  if (f.error == 0 && e != 0) f.error = e;
  if (f.error != 0) {
    f.error = 0;
    rt::run_error(rt::kWriteError, "BlockWrite(" + f.name + ")");
  }
}

void bf_discard(BlockFile& f) {
  f.gathered.clear();
  forget(f);
  if (f.open) dos::close(f.handle);
  f.open = false;
  f.handle = -1;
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
  hook_forget(h);
}

void hook_forget(Hook& h) {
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
  if (!first || uint32_t{r.bx} + n - 1 > 0xFFFF ||
      !dos::far_resolve(r.cx, static_cast<uint16_t>(r.bx + n - 1)))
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

uint32_t raster_missing(const RasterPage& p) {
  return p.lines_received < p.height ? p.height - p.lines_received : 0;
}

}  // namespace drv
