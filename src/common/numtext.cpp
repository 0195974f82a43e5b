#include "common/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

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
  std::string text(s.substr(start, mant_end - start));
  text += 'e';
  text += std::to_string(exponent);
  *value = std::strtod(text.c_str(), nullptr);
  return true;
}

std::string int_str(int64_t v) { return std::to_string(v); }

std::string fixed_str(double v, int width, int decimals) {
  double scale = std::pow(10.0, decimals);
  double r = std::round(v * scale) / scale;
  if (r == 0) r = 0;  // no "-0.00"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
  return buf;
}

}  // namespace rt
