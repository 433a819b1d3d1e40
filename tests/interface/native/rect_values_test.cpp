// The rectangle and point arithmetic under the sanitizers: 32-bit sums wrap around without undefined
// behaviour, doubles follow IEEE.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "interface/rect_values.h"

namespace {
// Calls the arithmetic directly, with no host, at the ends of the 32-bit range and with infinite
// doubles. The rectangle tests change one value step by step, so their expectations build on the
// calls before them.
TEST(IntegerValues, SumsWrapAroundAt32Bits) {
  struct Case {
    int32_t a, b, sum, difference;
  } cases[] = {
      {1, 2, 3, -1},
      {INT_MAX, 1, INT_MIN, INT_MAX - 1},
      {INT_MIN, -1, INT_MAX, INT_MIN + 1},
      {INT_MIN, INT_MIN, 0, 0},
      {INT_MAX, INT_MIN, -1, -1},
      {0, INT_MIN, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sum(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(Difference(c.a, c.b), c.difference) << c.a << " - " << c.b;
  }
}

TEST(IntegerValues, RectangleEdgesAndSizes) {
  // INT_MAX + INT_MAX is 2^32 - 2 and wraps to -2; INT_MIN + INT_MIN is -2^32 and wraps to 0.
  IntegerRect r = RectFromSize<int32_t>(INT_MAX, INT_MIN, INT_MAX, INT_MIN);
  EXPECT_EQ(r.right, -2);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(Width(r), INT_MAX);
  EXPECT_EQ(Height(r), INT_MIN);
  SetWidth(r, -1);
  SetHeight(r, INT_MAX);
  EXPECT_EQ(r.right, INT_MAX - 1);
  EXPECT_EQ(r.bottom, -1);
  // The right edge goes from INT_MAX - 1 to -2, the bottom edge from -1 round to INT_MAX.
  Move(r, INT_MIN, INT_MIN);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.right, -2);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, INT_MAX);
  IntegerPoint p{INT_MAX, INT_MIN};
  Move(p, INT_MAX, INT_MIN);
  EXPECT_EQ(p.x, -2);
  EXPECT_EQ(p.y, 0);
}

TEST(DoubleValues, RectangleEdgesAndSizes) {
  const double inf = std::numeric_limits<double>::infinity();
  DoubleRect r = RectFromSize(0.0, 0.0, 1.0, 1.0);
  Move(r, 0.5, -0.25);
  EXPECT_EQ(r.left, 0.5);
  EXPECT_EQ(r.right, 1.5);
  EXPECT_EQ(r.top, -0.25);
  EXPECT_EQ(r.bottom, 0.75);
  // 1e308 + 1e308 overflows to infinity, and -inf + inf is NaN, which then spreads to the height.
  DoubleRect huge = RectFromSize(1e308, -inf, 1e308, inf);
  EXPECT_EQ(huge.right, inf);
  EXPECT_TRUE(std::isnan(huge.bottom));
  EXPECT_EQ(Width(huge), inf);
  EXPECT_TRUE(std::isnan(Height(huge)));
}
}  // namespace
