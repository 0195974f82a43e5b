/*
 * Plays the device driver behind two interrupt vectors and logs the calls as text. install() hooks
 * both handlers and registers restore() to unhook them. The handlers share g_out: an accepted
 * start opens it, the end call closes it and sets it back to null, and while it is null any call
 * other than a start is dropped without a trace.
 */
#include "stub_driver.h"

#include <cstdio>
#include <cstdlib>

#include "device/adi_contract.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/vectors.h"

namespace drv_stub {
namespace {

FILE* g_out = nullptr;
int g_bytes_per_line = 0;

// ZEV_STUB_REFUSE=1 makes the start refuse, as a driver that is not ready.
bool refuse() {
  const char* s = std::getenv("ZEV_STUB_REFUSE");
  return s && *s == '1';
}

void vector_handler(dos::Regs& r) {
  uint8_t al = r.ax & 0xFF;
  if (al == adi::kVStart) {
    r.ax = refuse() ? 2 : adi::kVectorReady;  // 2: any other answer refuses
    r.bx = 0;
    if (r.ax == adi::kVectorReady) g_out = std::fopen("STUB.TMP", "wb");
    return;
  }
  if (!g_out) return;
  if (al == adi::kVMove || al == adi::kVDraw) {
    std::fprintf(g_out, "%s %u %u\n", al == adi::kVMove ? "move" : "draw", r.bx, r.cx);
  } else if (al == adi::kVEnd) {
    std::fprintf(g_out, "end\n");
    std::fclose(g_out);
    g_out = nullptr;
  } else {
    std::fprintf(g_out, "call %u %u\n", al, r.bx);
  }
}

void raster_handler(dos::Regs& r) {
  if (r.ax == adi::kRStart) {
    r.ax = refuse() ? adi::kRasterNotReady : adi::kRasterReady;
    r.bx = 0;
    // Rounds up to whole bytes: 300 pixels take 38.
    g_bytes_per_line = (r.cx + 7) / 8;
    if (r.ax == adi::kRasterReady) {
      g_out = std::fopen("STUB.TMP", "wb");
      std::fprintf(g_out, "raster %u %u\n", r.cx, r.dx);
    }
    return;
  }
  if (!g_out) return;
  if (r.ax == adi::kREnd) {
    std::fprintf(g_out, "end\n");
    std::fclose(g_out);
    g_out = nullptr;
  } else if ((r.ax >> 8) == 0x80) {
    std::fprintf(g_out, "command %04X\n", r.ax);
  } else {
    // Line number, ink count, then the ink bytes in hex.
    std::fprintf(g_out, "line %u %u", r.dx, r.ax);
    const uint8_t* p = dos::far_resolve(r.cx, r.bx);
    // The ink count comes from the caller, so the dump also stops at the page's line length, and a
    // null pointer prints no bytes.
    for (int i = 0; p && i < r.ax && i < g_bytes_per_line; ++i) std::fprintf(g_out, " %02X", p[i]);
    std::fprintf(g_out, "\n");
  }
}

void restore() {
  dos::set_vector(adi::kVectorInt, nullptr);
  dos::set_vector(adi::kRasterInt, nullptr);
}

}  // namespace

void install() {
  dos::set_vector(adi::kVectorInt, vector_handler);
  dos::set_vector(adi::kRasterInt, raster_handler);
  dos::exit_chain_add(restore);
}

}  // namespace drv_stub
