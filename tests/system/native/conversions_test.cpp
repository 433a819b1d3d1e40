// Doubles to 64-bit integers at the edges of the range, where a plain cast is undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "system/conversions.h"

namespace {
TEST(SaturatingInt64, TruncatesInsideTheRangeAndSaturatesOutside) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int64_t expected;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {32767.5, 32767},
      {-32767.5, -32767},
      {4294967296.75, 4294967296},
      {9223372036854774784.0, INT64_C(9223372036854774784)},  // the largest double below 2^63
      {9223372036854775808.0, INT64_MAX},                     // 2^63
      {-9223372036854775808.0, INT64_MIN},                    // -2^63 itself fits
      {-9223372036854777856.0, INT64_MIN},                    // the next double below
      {1e300, INT64_MAX},
      {-1e300, INT64_MIN},
      {inf, INT64_MAX},
      {-inf, INT64_MIN},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingInt64(c.value), c.expected) << c.value;
}
}  // namespace
