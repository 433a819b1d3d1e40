/*
 * Defines the saturating conversions from double to integer and the fill of whole rows.
 */
#include "support.h"

#include <math.h>

int32_t TruncSaturated(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int64_t TruncSaturated64(double value) {
  if (!(value == value)) return 0;
  // As a double this limit is 2^63, so values below it fit and the final cast is defined.
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

void FillRows(const PixelRows& rows, uint32_t word) {
  for (int32_t y = 0; y < rows.height; ++y) {
    uint32_t* row = rows.Row(y);
    for (int32_t x = 0; x < rows.width; ++x) row[x] = word;
  }
}
