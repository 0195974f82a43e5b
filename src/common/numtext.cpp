#include "common/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rt {

const double detail::kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

const char detail::kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

namespace {

using detail::kPow10;
constexpr uint64_t kExactMantissa = uint64_t{1} << 53;

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The rare real that the one multiplication or division cannot give exactly
// (more than 53 bits of figures, or a power of ten beyond 10^22): the
// library's correctly rounded conversion of the same text, which has been
// checked to be a number and nothing else.
double library_real(std::string_view text) {
  char buf[256];
  std::string long_text;
  const char* z = nullptr;
  if (text.size() < sizeof buf) {
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    z = buf;
  } else {
    long_text.assign(text);
    z = long_text.c_str();
  }
  return std::strtod(z, nullptr);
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

// One pass over the text: the figures are gathered into a whole number as
// they are checked. When they fit 53 bits and the power of ten is exact, one
// multiplication or division gives the correctly rounded value, the same as
// the library's conversion; anything else goes to the library.
bool val_real_general(std::string_view s, double* value) {
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end && *p == ' ') ++p;
  const char* const start = p;
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
  uint64_t m = 0;
  bool exact = true;  // m holds every figure
  int scale = 0;
  const char* const figures = p;
  for (; p < end && is_digit(*p); ++p) {
    m = m * 10 + static_cast<uint64_t>(*p - '0');
    exact = exact && m < kExactMantissa;
  }
  size_t digits = static_cast<size_t>(p - figures);
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    for (; p < end && is_digit(*p); ++p) {
      m = m * 10 + static_cast<uint64_t>(*p - '0');
      exact = exact && m < kExactMantissa;
    }
    scale = -static_cast<int>(p - fraction);
    digits += static_cast<size_t>(p - fraction);
  }
  if (digits == 0) return false;
  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool eneg = false;
    if (p < end && (*p == '+' || *p == '-')) eneg = *p++ == '-';
    const char* const efigures = p;
    int e = 0;
    for (; p < end && is_digit(*p); ++p) {
      e = e * 10 + (*p - '0');
      if (e > 63) return false;
    }
    if (p == efigures) return false;
    scale += eneg ? -e : e;
  }
  if (p != end) return false;
  // Once m has overflowed 53 bits it no longer holds the figures (it may
  // have wrapped): exact stays false from then on.
  if (exact && scale >= -22 && scale <= 22) {
    double v = static_cast<double>(m);
    v = scale < 0 ? v / kPow10[-scale] : v * kPow10[scale];
    *value = neg ? -v : v;
    return true;
  }
  *value = library_real(std::string_view(start, static_cast<size_t>(end - start)));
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
