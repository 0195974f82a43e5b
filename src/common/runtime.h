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
// a value that is not a number gives 0.
int16_t round16(Real v);
int32_t round32(Real v);
int16_t trunc16(Real v);
int32_t trunc32(Real v);
int16_t sat16(int64_t v);
int32_t sat32(int64_t v);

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
