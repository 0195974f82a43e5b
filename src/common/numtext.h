// Numbers written as text: the conversions of the suite's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rt {

// Whole number: leading blanks, an optional sign, then decimal figures or "$"
// and hexadecimal figures; the whole rest must convert and fit in 32 bits.
bool val_long(std::string_view text, int32_t* value);
// Real: leading blanks, an optional sign, figures with an optional point and
// fraction (".5" and "5." are numbers), an optional exponent E or e with an
// optional sign, from -63 to 63; nothing may follow. The value is the
// correctly rounded one, the same as the C library's conversion gives.
inline bool val_real(std::string_view text, double* value);
// val_real for every form; val_real itself takes the common one inline.
bool val_real_general(std::string_view text, double* value);

namespace detail {
extern const double kPow10[23];      // the powers of ten that a double holds exactly
extern const char kDigitPairs[201];  // "00" "01" ... "99"
}  // namespace detail

// Writes the decimal figures of an unsigned number at p, two at a time from
// a table, and answers the end; no blanks. Numbers below 10000, the most
// common, take their figures without a loop.
[[gnu::always_inline]] inline char* put_uint(char* p, uint32_t u) {
  auto pair = [](char* q, uint32_t v) { std::memcpy(q, detail::kDigitPairs + 2 * v, 2); };
  if (u < 100) {
    if (u < 10) {
      *p = static_cast<char>('0' + u);
      return p + 1;
    }
    pair(p, u);
    return p + 2;
  }
  if (u < 10000) {
    const uint32_t hi = u / 100, lo = u % 100;
    if (hi < 10) {
      *p = static_cast<char>('0' + hi);
      pair(p + 1, lo);
      return p + 3;
    }
    pair(p, hi);
    pair(p + 2, lo);
    return p + 4;
  }
  int n = u < 100000 ? 5 : u < 1000000 ? 6 : u < 10000000 ? 7 : u < 100000000 ? 8 : u < 1000000000 ? 9 : 10;
  char* const end = p + n;
  char* q = end;
  while (u >= 100) {
    q -= 2;
    pair(q, u % 100);
    u /= 100;
  }
  if (u >= 10) pair(q - 2, u);
  else q[-1] = static_cast<char>('0' + u);
  return end;
}
// The figures of an unsigned number written backwards from end, two at a
// time; answers where they begin.
inline char* put_uint_back(char* end, uint32_t u) {
  char* q = end;
  while (u >= 100) {
    q -= 2;
    std::memcpy(q, detail::kDigitPairs + 2 * (u % 100), 2);
    u /= 100;
  }
  if (u >= 10) {
    q -= 2;
    std::memcpy(q, detail::kDigitPairs + 2 * u, 2);
  } else {
    *--q = static_cast<char>('0' + u);
  }
  return q;
}
// The same for a signed number: a minus sign when negative.
[[gnu::always_inline]] inline char* put_int(char* p, int32_t v) {
  if (v < 0) {
    *p++ = '-';
    return put_uint(p, 0u - static_cast<uint32_t>(v));
  }
  return put_uint(p, static_cast<uint32_t>(v));
}

// The common form inline: at most 15 figures (so that they fit 53 bits) and
// no exponent. One division by an exact power of ten then gives the
// correctly rounded value.
inline bool val_real(std::string_view s, double* value) {
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end && *p == ' ') ++p;
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
  uint64_t m = 0;
  const char* const figures = p;
  unsigned d;
  while (p < end && (d = static_cast<unsigned char>(*p - '0')) < 10) {
    m = m * 10 + d;
    ++p;
  }
  ptrdiff_t digits = p - figures, decimals = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    while (p < end && (d = static_cast<unsigned char>(*p - '0')) < 10) {
      m = m * 10 + d;
      ++p;
    }
    decimals = p - fraction;
    digits += decimals;
  }
  if (p != end || digits == 0 || digits > 15) return val_real_general(s, value);
  double v = static_cast<double>(m) / detail::kPow10[decimals];
  *value = neg ? -v : v;
  return true;
}

// Decimal text of a whole number, no blanks.
std::string int_str(int64_t v);
// Fixed point with the given decimals, right-aligned in width characters
// (a longer number takes more room); halves of the last place away from zero.
std::string fixed_str(double v, int width, int decimals);

}  // namespace rt
