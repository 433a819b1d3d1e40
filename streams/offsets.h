// 64-bit file offsets as they cross the host boundary: doubles, truncated toward zero.
#pragma once
#include <stdint.h>

// The offset a double names, or false for NaN, infinities and values outside the signed 64-bit range.
inline bool OffsetFromDouble(double value, int64_t* offset) {
  const double kLimit = 9223372036854775808.0;  // 2^63
  if (!(value >= -kLimit && value < kLimit)) return false;
  *offset = static_cast<int64_t>(value);
  return true;
}

// The nearest double, exact up to 2^53.
inline double DoubleFromOffset(int64_t offset) { return static_cast<double>(offset); }

inline int64_t Join64(uint32_t high, uint32_t low) {
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}
