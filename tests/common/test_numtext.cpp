#include <gtest/gtest.h>

#include <cmath>

#include "common/numtext.h"
#include "common/runtime.h"

namespace {

struct LongCase {
  const char* text;
  bool ok;
  int32_t value;
};

TEST(NumText, WholeNumbers) {
  const LongCase cases[] = {
      {"640", true, 640},        {"  448", true, 448},      {"+12", true, 12},
      {"-7", true, -7},          {"$1F4", true, 500},       {"$1f4", true, 500},
      {"500.0", false, 0},       {"500 ", false, 0},        {"", false, 0},
      {"  ", false, 0},          {"$", false, 0},           {"-", false, 0},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},  {"99999999999", false, 0}, {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},  {"1 2", false, 0},         {"0x10", false, 0},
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

TEST(NumText, Reals) {
  const RealCase cases[] = {
      {"297.5", true, 297.5},  {"   297.5", true, 297.5}, {"2.975E2", true, 297.5},
      {".5", true, 0.5},       {"5.", true, 5.0},         {"-1e-3", true, -0.001},
      {"+12.5", true, 12.5},   {"1E63", true, 1e63},      {"1E64", false, 0},
      {"297,5", false, 0},     {"297.5 ", false, 0},      {"", false, 0},
      {".", false, 0},         {"E5", false, 0},          {"1E", false, 0},
      {"1e+", false, 0},       {"--1", false, 0},         {"12.5x", false, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(rt::val_real(c.text, &v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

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

TEST(NumText, FixedPoint) {
  EXPECT_EQ(rt::fixed_str(1225.0, 10, 2), "   1225.00");
  EXPECT_EQ(rt::fixed_str(0.0, 10, 2), "      0.00");
  EXPECT_EQ(rt::fixed_str(4.0 / 75.0, 0, 2), "0.05");
  EXPECT_EQ(rt::fixed_str(12345678.5, 10, 2), "12345678.50");
  EXPECT_EQ(rt::fixed_str(-0.001, 10, 2), "      0.00");
}

}  // namespace
