// Run-time helpers shared by every program: rounding, the run-time error
// stop and the open-failure report.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

using Real = double;

// Round: nearest whole number, halves away from zero. Trunc: towards zero.
Real round_real(Real v);
Real trunc_real(Real v);

// Conversions to 16- and 32-bit integers saturate instead of overflowing;
// a value that is not a number gives 0. Inline, as the drawing's every
// coordinate goes through them: a value well inside the range is converted
// at once, and only one near the edges, outside it or not a number takes
// the general way.
int16_t round16_general(Real v);
int32_t round32_general(Real v);
int16_t trunc16_general(Real v);
int32_t trunc32_general(Real v);

// Round of a value of magnitude below 2^31: the truncated value is exact,
// so is the fraction left over, and the half goes away from zero.
inline int64_t round_small(Real v) {
  int64_t t = static_cast<int64_t>(v);
  Real f = v - static_cast<Real>(t);
  return t + (f >= 0.5) - (f <= -0.5);
}

inline int16_t round16(Real v) {
  if (v > -32767.0 && v < 32767.0) return static_cast<int16_t>(round_small(v));
  return round16_general(v);
}
inline int32_t round32(Real v) {
  if (v > -2147483647.0 && v < 2147483647.0) return static_cast<int32_t>(round_small(v));
  return round32_general(v);
}
inline int16_t trunc16(Real v) {
  if (v > -32768.0 && v < 32768.0) return static_cast<int16_t>(v);
  return trunc16_general(v);
}
inline int32_t trunc32(Real v) {
  if (v > -2147483648.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  return trunc32_general(v);
}
inline int16_t sat16(int64_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : static_cast<int16_t>(v); }
inline int32_t sat32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Run-time I/O error numbers of the run time, which the standard report
// gives for a failed read or write of a file.
enum : int {
  kReadError = 100,   // disk read error: a read failed
  kWriteError = 101,  // disk write error: a write failed or stored less (a full disk)
};

// The standard report of an unchecked error: "Runtime error N at PLACE" on
// standard output, then the program ends with exit code N.
[[noreturn]] void run_error(int code, std::string_view place);

// The open-failure report: the caller's line, "IOResult = " and the code,
// then a wait for Enter.
void open_failure_report(std::string_view first_line, int io_result);

}  // namespace rt
