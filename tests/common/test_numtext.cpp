/*
 * Holds the number routines of the run time to fixed tables and to the standard library. The
 * tables pin which texts count as numbers and what happens at the range limits; the random tests
 * compare thousands of values with std::to_string, std::strtod and std::snprintf. Each generator
 * has a fixed seed, so a failure comes back with the same values on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/numtext.h"
#include "common/runtime.h"

namespace {

struct LongCase {
  const char* text;
  bool ok;
  int32_t value;
};

// Blanks may lead but not trail, and a sign or $ alone is no number. Decimal text must fit the
// signed 32-bit range, so 2147483648 is refused, while hex text fills the 32-bit pattern:
// $FFFFFFFF reads as -1, and $100000000 is too long.
TEST(NumText, WholeNumbers) {
  const LongCase cases[] = {
      {"640", true, 640},
      {"  448", true, 448},
      {"+12", true, 12},
      {"-7", true, -7},
      {"$1F4", true, 500},
      {"$1f4", true, 500},
      {"500.0", false, 0},
      {"500 ", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"99999999999", false, 0},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"1 2", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(rt::val_long(c.text, &v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

struct RealCase {
  const char* text;
  bool ok;
  double value;
};

// The point may stand first or last beside figures, but an exponent needs figures before and after
// the E. 1E63 passes and 1E64 is refused, far below the limit of a double.
TEST(NumText, Reals) {
  const RealCase cases[] = {
      {"297.5", true, 297.5}, {"   297.5", true, 297.5}, {"2.975E2", true, 297.5}, {".5", true, 0.5},
      {"5.", true, 5.0},      {"-1e-3", true, -0.001},   {"+12.5", true, 12.5},    {"1E63", true, 1e63},
      {"1E64", false, 0},     {"297,5", false, 0},       {"297.5 ", false, 0},     {"", false, 0},
      {".", false, 0},        {"E5", false, 0},          {"1E", false, 0},         {"1e+", false, 0},
      {"--1", false, 0},      {"12.5x", false, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(rt::val_real(c.text, &v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// The figures of whole numbers, forwards and backwards, as the library
// prints them: every length, its edges and a spread of values between.
TEST(NumText, WholeNumberFigures) {
  std::vector<int64_t> values = {0, INT32_MIN, INT32_MAX, -1, 4294967295};
  // t - 1, t and t + 1 straddle each change of length, as 99, 100 and 101 do; 2 * t ends at
  // 2000000000, still inside int32_t.
  for (int64_t t = 1; t <= 1000000000; t *= 10)
    for (int64_t v : {t - 1, t, t + 1, 2 * t, -t, -(t - 1)}) values.push_back(v);
  std::mt19937_64 gen(3);
  // The shift by 0 to 31 bits brings in short numbers; without it nearly all would have nine or
  // ten figures.
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<int64_t>(static_cast<uint32_t>(gen())) >> (gen() % 32));
  for (int64_t v : values) {
    char buf[16];
    if (v >= INT32_MIN && v <= INT32_MAX) {
      char* end = rt::put_int(buf, static_cast<int32_t>(v));
      ASSERT_EQ(std::string(buf, end), std::to_string(v)) << v;
    }
    if (v >= 0 && v <= UINT32_MAX) {
      // The figures end at the end of the buffer and the returned pointer is the first of them.
      // The string is built from the two pointers, so no closing zero is needed.
      char* begin = rt::put_uint_back(buf + sizeof buf, static_cast<uint32_t>(v));
      ASSERT_EQ(std::string(begin, buf + sizeof buf), std::to_string(v)) << v;
    }
  }
}

// Values out of range stop at the nearest limit instead of wrapping, and NaN gives 0.
TEST(Runtime, RoundHalvesAwayAndSaturates) {
  EXPECT_EQ(rt::round32(2.5), 3);
  EXPECT_EQ(rt::round32(-2.5), -3);
  EXPECT_EQ(rt::round32(-2.4), -2);
  EXPECT_EQ(rt::trunc32(-2.9), -2);
  EXPECT_EQ(rt::round16(40000.0), 32767);
  EXPECT_EQ(rt::round16(-40000.0), -32768);
  EXPECT_EQ(rt::round32(1e12), INT32_MAX);
  EXPECT_EQ(rt::round32(-1e12), INT32_MIN);
  EXPECT_EQ(rt::round16(std::nan("")), 0);
  EXPECT_EQ(rt::sat16(70000), 32767);
}

// The width is a minimum: 12345678.50 has 11 characters and is not cut to 10. A value that rounds
// to zero loses its minus sign.
TEST(NumText, FixedPoint) {
  EXPECT_EQ(rt::fixed_str(1225.0, 10, 2), "   1225.00");
  EXPECT_EQ(rt::fixed_str(0.0, 10, 2), "      0.00");
  EXPECT_EQ(rt::fixed_str(4.0 / 75.0, 0, 2), "0.05");
  EXPECT_EQ(rt::fixed_str(12345678.5, 10, 2), "12345678.50");
  EXPECT_EQ(rt::fixed_str(-0.001, 10, 2), "      0.00");
}

// The conversion of a checked real must give the library's correctly rounded
// value bit for bit, however the figures and the exponent are spread.
TEST(NumText, RealsConvertLikeTheLibrary) {
  // 9007199254740993 is 2^53 + 1, which no double holds; 1E22 is the last power of ten that a
  // double holds exactly, so 1E23 has to be rounded.
  std::vector<std::string> texts = {"0.1",
                                    "-0.0",
                                    "0.3",
                                    "123.45",
                                    "9007199254740993",
                                    "9007199254740992",
                                    "4.35",
                                    "0.000000000000000000001",
                                    "1234567890123456789",
                                    "1E22",
                                    "1E23",
                                    "1e-22",
                                    "1e-23",
                                    "8.5e-5",
                                    "-.5e+3",
                                    "00000000000000000000012.5"};
  std::mt19937_64 gen(7);
  for (int i = 0; i < 20000; ++i) {
    char buf[64];
    // When point equals digits the loop below never reaches it, and the text is a whole number
    // without a point.
    int digits = 1 + static_cast<int>(gen() % 17), point = static_cast<int>(gen() % (digits + 1));
    std::string t = (gen() % 4 == 0) ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + gen() % 10);
    }
    if (gen() % 3 == 0) {
      std::snprintf(buf, sizeof buf, "E%d", static_cast<int>(gen() % 60) - 30);
      t += buf;
    }
    texts.push_back(t);
  }
  for (const auto& t : texts) {
    double v = 0;
    ASSERT_TRUE(rt::val_real(t, &v)) << t;
    double want = std::strtod(t.c_str(), nullptr);
    // Comparing the bytes tells -0.0 from 0.0, which == would not.
    EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << t << ": " << v << " vs " << want;
  }
}

// Fixed point agrees with rounding the last place away from zero and
// printing with the library, over widths, decimals and magnitudes.
TEST(NumText, FixedPointAgreesWithPrintf) {
  auto reference = [](double v, int width, int decimals) {
    double scale = std::pow(10.0, decimals);
    double r = std::round(v * scale) / scale;
    // This turns -0.0 into 0.0: -0.001 at two decimals rounds to -0.0, which snprintf would print
    // as -0.00.
    if (r == 0) r = 0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
    return std::string(buf);
  };
  std::mt19937_64 gen(11);
  std::vector<double> values = {0.125, -0.125, 2.5, -2.5, 0.005, 1e13, -1e15, 4503599627370495.0, 1e300, -0.0};
  for (int i = 0; i < 20000; ++i) {
    double mag = std::pow(10.0, static_cast<double>(gen() % 16) - 3);
    values.push_back((static_cast<double>(gen() % 2000001) - 1000000.0) / 1000000.0 * mag);
    values.push_back(static_cast<double>(static_cast<int32_t>(gen())) / 2.0);  // DXF: units / 2
  }
  for (double v : values)
    for (int decimals : {0, 2, 3})
      for (int width : {0, 10})
        ASSERT_EQ(rt::fixed_str(v, width, decimals), reference(v, width, decimals))
            << v << " " << width << " " << decimals;
}

}  // namespace
