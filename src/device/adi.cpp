/*
 * Carries the kernel's requests to the output drivers as register blocks and keeps the last answer
 * in the call module. A start call must come first: it finds the handler in the vector table or
 * asks the bound drivers whether they are ready. Later calls reach that handler or the bound
 * drivers that did not refuse. Without either, a call changes nothing beyond the registers it
 * filled in.
 */
#include "device/adi.h"

#include "device/pagemem.h"

namespace adi {
namespace {

// A driver is there: one bound directly that has not refused, or else the
// handler found in the vector.
bool present(const CallModule& c) {
  if (c.bound == 0) return c.handler != nullptr;
  for (int i = 0; i < c.bound; ++i)
    if (!c.refused[i]) return true;
  return false;
}

}  // namespace

// Bound drivers each get their own copy of the registers; the last one's
// answer is kept.
void adi_raise_bound(CallModule& c) {
  // The copy is taken before the loop because c.regs is overwritten by each answer; without it the
  // second driver would receive the first one's reply as its arguments.
  const dos::Regs in = c.regs;
  for (int i = 0; i < c.bound; ++i) {
    if (c.refused[i]) continue;
    dos::Regs r = in;
    c.entry[i](c.driver[i], r);
    c.regs = r;
  }
}

namespace {

void vector_call(CallModule& c, uint16_t function, uint16_t bx = 0, uint16_t cx = 0) {
  c.regs = dos::Regs{function, bx, cx, 0};
  adi_raise(c, kVectorInt);
}

// The start of every bound driver: one that does not give the ready answer
// is refused and left out from then on. Answers whether any is ready.
bool start_bound(CallModule& c, const dos::Regs& in, uint16_t ready) {
  // Every bound driver is asked, even after one is ready, and its refused flag is set afresh. With
  // two drivers, one ready and one not, the start succeeds and only the first gets later calls.
  bool any = false;
  for (int i = 0; i < c.bound; ++i) {
    dos::Regs r = in;
    c.entry[i](c.driver[i], r);
    c.regs = r;
    c.refused[i] = r.ax != ready;
    any = any || !c.refused[i];
  }
  return any;
}

}  // namespace

CallModule& adi_program() {
  static CallModule c = [] {
    CallModule p;
    p.mem = &pagemem::mem_program();
    return p;
  }();
  return c;
}

void adi_module_init(CallModule& c) {
  c.handler = nullptr;
  c.regs = dos::Regs{};
  // Clearing the flags without touching the bindings lets a driver that refused earlier be called
  // again.
  for (bool& r : c.refused) r = false;
}

bool adi_bind(CallModule& c, DriverEntry entry, void* driver) {
  if (c.bound >= kMaxBound) return false;
  c.entry[c.bound] = entry;
  c.driver[c.bound] = driver;
  c.refused[c.bound] = false;
  ++c.bound;
  return true;
}

bool adi_refused(const CallModule& c, int i) { return i >= 0 && i < c.bound && c.refused[i]; }

int16_t adi_vector_start(CallModule& c) {
  if (c.bound > 0) {
    if (!start_bound(c, dos::Regs{kVStart, kStartIn, 0, 0}, kVectorReady)) return kDriverError;
  } else {
    // The handler field is shared by both kinds of start, so the latest start decides what it
    // holds.
    c.handler = dos::get_vector(kVectorInt);
    if (!c.handler) return kNoDriver;
    vector_call(c, kVStart, kStartIn);
    if (c.regs.ax != kVectorReady) return kDriverError;
  }
  // Sent only after a successful start: the notice, then pen 1, so drawing begins with a known
  // pen.
  vector_call(c, kVStartNotice);
  vector_call(c, kVPen, 1);
  return kOk;
}

int16_t adi_raster_start(CallModule& c, int16_t width, int16_t height) {
  // One block serves both paths, so bound drivers and the interrupt handler see the same width and
  // height.
  const dos::Regs in{kRStart, kStartIn, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
  if (c.bound > 0) return start_bound(c, in, kRasterReady) ? kOk : kDriverError;
  c.handler = dos::get_vector(kRasterInt);
  if (!c.handler) return kNoDriver;
  c.regs = in;
  adi_raise(c, kRasterInt);
  return c.regs.ax == kRasterReady ? kOk : kDriverError;
}

void adi_pen(CallModule& c, int16_t n) { vector_call(c, kVPen, static_cast<uint16_t>(n)); }

void adi_vector_end(CallModule& c) { vector_call(c, kVEnd); }

void adi_raster_end(CallModule& c) {
  c.regs = dos::Regs{kREnd, 0, 0, 0};
  adi_raise(c, kRasterInt);
}

void adi_raster_abort(CallModule& c) {
  c.regs = dos::Regs{kRAbort, 0, 0, 0};
  adi_raise(c, kRasterInt);
}

void adi_raster_line(CallModule& c, int16_t line_in_band, int16_t line_number) {
  // With no driver to receive the line, or no page memory to read it from, nothing is fetched.
  if (!present(c) || !c.mem) return;
  pagemem::PageMemory& m = *c.mem;
  pagemem::mem_fetch_line(m, line_in_band);
  const uint8_t* line = pagemem::mem_line_data(m);
  uint16_t ink = line ? pagemem::mem_bytes_per_line(m) : 0;
  while (ink > 0 && line[ink - 1] == 0) --ink;
  pagemem::FarPtr buf = pagemem::mem_line_buffer(m);
  c.regs = dos::Regs{ink, buf.offset, buf.segment, static_cast<uint16_t>(line_number)};
  adi_raise(c, kRasterInt);
}

const dos::Regs& adi_last_regs(const CallModule& c) { return c.regs; }

}  // namespace adi
