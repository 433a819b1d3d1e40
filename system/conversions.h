// Conversions from a double to a 64-bit integer that stay defined for every input.
#pragma once
#include <stdint.h>

// Truncated toward zero; values beyond the 64-bit range give its nearest end, and NaN gives 0.
inline int64_t SaturatingInt64(double value) {
  if (value != value) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}
