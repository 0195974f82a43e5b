#include "device/adi.h"

#include "device/pagemem.h"

namespace adi {
namespace {

dos::IntHandler g_handler = nullptr;  // found when a driver was last started
dos::Regs g_regs;

// Raises the interrupt only while a driver was found at start.
void call(uint8_t number) {
  if (g_handler) dos::intr(number, g_regs);
}

void vector_call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0) {
  g_regs = dos::Regs{function, bx, cx, 0};
  call(kVectorInt);
}

uint16_t flip(int16_t y, int16_t h) {
  int32_t yc = y < 0 ? 0 : y > h ? h : y;
  return static_cast<uint16_t>(h - yc);
}

}  // namespace

void adi_module_init() {
  g_handler = nullptr;
  g_regs = dos::Regs{};
}

int16_t adi_vector_start() {
  g_handler = dos::get_vector(kVectorInt);
  if (!g_handler) return kNoDriver;
  vector_call(kVStart, 1);
  if (g_regs.ax != 0) return kDriverError;
  vector_call(kVStartNotice);
  vector_call(kVPen, 1);
  return kOk;
}

int16_t adi_raster_start(int16_t width, int16_t height) {
  g_handler = dos::get_vector(kRasterInt);
  if (!g_handler) return kNoDriver;
  g_regs = dos::Regs{kRStart, 1, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
  call(kRasterInt);
  return g_regs.ax == 1 ? kOk : kDriverError;
}

void adi_move(int16_t x, int16_t y, int16_t h) {
  vector_call(kVMove, static_cast<uint16_t>(x < 0 ? 0 : x), flip(y, h));
}

void adi_draw(int16_t x, int16_t y, int16_t h) {
  vector_call(kVDraw, static_cast<uint16_t>(x < 0 ? 0 : x), flip(y, h));
}

void adi_pen(int16_t n) { vector_call(kVPen, static_cast<uint16_t>(n)); }

void adi_vector_end() { vector_call(kVEnd); }

void adi_raster_end() {
  g_regs = dos::Regs{kREnd, 0, 0, 0};
  call(kRasterInt);
}

void adi_raster_abort() {
  g_regs = dos::Regs{kRAbort, 0, 0, 0};
  call(kRasterInt);
}

void adi_raster_line(int16_t line_in_band, int16_t line_number) {
  if (!g_handler) return;
  pagemem::mem_fetch_line(line_in_band);
  const uint8_t* line = pagemem::mem_line_data();
  uint16_t ink = line ? pagemem::mem_bytes_per_line() : 0;
  while (ink > 0 && line[ink - 1] == 0) --ink;
  pagemem::FarPtr buf = pagemem::mem_line_buffer();
  g_regs = dos::Regs{ink, buf.offset, buf.segment, static_cast<uint16_t>(line_number)};
  call(kRasterInt);
}

const dos::Regs& adi_last_regs() { return g_regs; }

}  // namespace adi
