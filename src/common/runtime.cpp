#include "common/runtime.h"

#include <cmath>
#include <string>

#include "platform/dos/console.h"
#include "platform/dos/exitproc.h"

namespace rt {

Real round_real(Real v) { return std::round(v); }
Real trunc_real(Real v) { return std::trunc(v); }

namespace {
template <typename I>
I saturate(Real v, Real lo, Real hi) {
  if (std::isnan(v)) return 0;
  if (v <= lo) return static_cast<I>(lo);
  if (v >= hi) return static_cast<I>(hi);
  return static_cast<I>(v);
}
}  // namespace

int16_t round16_general(Real v) { return saturate<int16_t>(std::round(v), -32768.0, 32767.0); }
int32_t round32_general(Real v) { return saturate<int32_t>(std::round(v), -2147483648.0, 2147483647.0); }
int16_t trunc16_general(Real v) { return saturate<int16_t>(std::trunc(v), -32768.0, 32767.0); }
int32_t trunc32_general(Real v) { return saturate<int32_t>(std::trunc(v), -2147483648.0, 2147483647.0); }

void run_error(int code, std::string_view place) {
  con::write_line("Runtime error " + std::to_string(code) + " at " + std::string(place));
  // In a window the report would vanish with it at once: the user reads it
  // first and ends it with Enter (or closes the window). A wait nobody can
  // answer ends at once, as without a window.
  if (con::on_screen()) con::wait_enter();
  dos::halt(code);
}

void open_failure_report(std::string_view first_line, int io_result) {
  con::write_line(first_line);
  con::write_line("IOResult = " + std::to_string(io_result));
  con::wait_enter();
}

}  // namespace rt
