// lnumber: the one conversion of a script number to a 32-bit integer.
#pragma once

#include <cstdint>

// Truncates toward zero to 64 bits and keeps the low 32 bits; NaN, the infinities and
// magnitudes of 2^63 or more give 0 (a plain cast of those is undefined).
inline int32_t luaQ_NumberToInt(double value) {
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
    return 0;
  return (int32_t)(uint32_t)(uint64_t)(int64_t)value;
}
