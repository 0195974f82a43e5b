// Numbers written as text: the conversions of the suite's files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// Whole number: leading blanks, an optional sign, then decimal figures or "$"
// and hexadecimal figures; the whole rest must convert and fit in 32 bits.
bool val_long(std::string_view text, int32_t* value);
// Real: leading blanks, an optional sign, figures with an optional point and
// fraction (".5" and "5." are numbers), an optional exponent E or e with an
// optional sign, from -63 to 63; nothing may follow.
bool val_real(std::string_view text, double* value);

// Decimal text of a whole number, no blanks.
std::string int_str(int64_t v);
// Fixed point with the given decimals, right-aligned in width characters
// (a longer number takes more room); halves of the last place away from zero.
std::string fixed_str(double v, int width, int decimals);

}  // namespace rt
