#include "common/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {
namespace {

// Powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kExactMantissa = uint64_t{1} << 53;

// The common case of a checked real, without a library call: when the
// figures fit 53 bits and the power of ten is exact, one multiplication or
// division gives the correctly rounded value, the same as strtod.
bool exact_decimal(std::string_view mant, int exponent, double* value) {
  size_t i = 0;
  bool neg = false;
  if (mant[i] == '+' || mant[i] == '-') neg = mant[i++] == '-';
  uint64_t m = 0;
  int scale = exponent;
  bool fraction = false;
  for (; i < mant.size(); ++i) {
    if (mant[i] == '.') {
      fraction = true;
      continue;
    }
    m = m * 10 + static_cast<uint64_t>(mant[i] - '0');
    if (m >= kExactMantissa) return false;
    if (fraction) --scale;
  }
  if (scale < -22 || scale > 22) return false;
  double v = static_cast<double>(m);
  v = scale < 0 ? v / kPow10[-scale] : v * kPow10[scale];
  *value = neg ? -v : v;
  return true;
}

}  // namespace

bool val_long(std::string_view s, int32_t* value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= s.size()) return false;
  int64_t v = 0;
  if (s[i] == '$') {
    ++i;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else return false;
      v = v * 16 + d;
      if (v > 0xFFFFFFFFLL) return false;
    }
    // A hexadecimal form gives the 32-bit pattern.
    int32_t r = static_cast<int32_t>(static_cast<uint32_t>(v));
    *value = neg ? static_cast<int32_t>(0u - static_cast<uint32_t>(r)) : r;
    return true;
  }
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool val_real(std::string_view s, double* value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  size_t mant_end = i;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    size_t ed = 0;
    int e = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      e = e * 10 + (s[i++] - '0');
      if (e > 63) return false;
      ++ed;
    }
    if (ed == 0) return false;
    exponent = eneg ? -e : e;
  }
  if (i != s.size()) return false;
  if (exact_decimal(s.substr(start, mant_end - start), exponent, value)) return true;
  std::string text(s.substr(start, mant_end - start));
  text += 'e';
  text += std::to_string(exponent);
  *value = std::strtod(text.c_str(), nullptr);
  return true;
}

std::string int_str(int64_t v) { return std::to_string(v); }

std::string fixed_str(double v, int width, int decimals) {
  double scale = std::pow(10.0, decimals);
  double k = std::round(v * scale);
  // Below 2^52 units of the last place the printed figures are those of k:
  // write them without the library's formatting.
  if (decimals >= 0 && decimals <= 9 && width >= 0 && width <= 64 && std::fabs(k) < 4503599627370496.0) {
    char buf[96];
    char* end = buf + sizeof buf;
    char* p = end;
    uint64_t u = static_cast<uint64_t>(std::fabs(k));
    for (int d = 0; d < decimals; ++d, u /= 10) *--p = static_cast<char>('0' + u % 10);
    if (decimals > 0) *--p = '.';
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (k < 0) *--p = '-';
    while (end - p < width) *--p = ' ';
    return std::string(p, end);
  }
  double r = k / scale;
  if (r == 0) r = 0;  // no "-0.00"
  // Sized for any value: a large one has more than 300 figures.
  int n = std::snprintf(nullptr, 0, "%*.*f", width, decimals, r);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, "%*.*f", width, decimals, r);
  return out;
}

}  // namespace rt
