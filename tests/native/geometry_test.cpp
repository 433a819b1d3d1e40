// Geometric kernels against their plain transcriptions, plus hand-checked fixtures.
#include "picture/kernels/geometry.h"

#include <gtest/gtest.h>
#include <math.h>

#include "tests/reference/geometry.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using geometry_reference::RandomImage;

// Targets start with a word no kernel writes, so a pixel left out shows up as a mismatch.
const uint32_t kUnwritten = 0xA5C3E10Fu;
// The three colour bytes all differ, so a blend that mixes up its channels cannot match by chance,
// and the fourth byte is 0.
const uint32_t kBackground = 0x003A7FD1u;

struct Size {
  int32_t width, height;
};
// Odd sizes, the degenerate ones first.
const Size kSizes[] = {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {1, 9}, {9, 1}, {37, 23}};

// Each kernel and its reference read the same source rows, and the two results must agree. A
// quarter turn exchanges the sides, so a 37 x 23 source needs a 23 x 37 target; swapsSize says
// which kernels do this.
TEST(QuarterTurnsAndMirrors, MatchReferenceOnWholeWords) {
  struct Case {
    const char* name;
    void (*kernel)(const PixelRows&, const PixelRows&);
    Image (*reference)(const PixelRows&);
    bool swapsSize;
  };
  const Case cases[] = {
      {"Rotate90", Rotate90Rows, geometry_reference::Rotate90, true},
      {"Rotate180", Rotate180Rows, geometry_reference::Rotate180, false},
      {"Rotate270", Rotate270Rows, geometry_reference::Rotate270, true},
      {"HMirror", HMirrorRows, geometry_reference::HMirror, false},
      {"VMirror", VMirrorRows, geometry_reference::VMirror, false},
  };
  for (const Case& c : cases)
    for (const Size& size : kSizes)
      for (bool bottomUp : {true, false}) {
        // The third argument depends on the size alone, so the bottom-up and the top-down case of
        // one size are built from the same number.
        Image source = RandomImage(size.width, size.height, size.width * 31 + size.height, bottomUp);
        Image target = c.swapsSize ? Image(size.height, size.width, kUnwritten) : Image(size.width, size.height, kUnwritten);
        c.kernel(source.rows(), target.rows());
        EXPECT_EQ("", FirstMismatch(c.reference(source.rows()), target))
            << c.name << " of " << size.width << "x" << size.height << (bottomUp ? " bottom-up" : " top-down");
      }
}

// Fixes the direction of the turn independently of the reference: target (x, y) takes source (2 -
// y, x), so c from the top right corner lands at (0, 0) and a from the top left at (0, 2).
TEST(QuarterTurnsAndMirrors, Rotate90MovesCornersCounterClockwise) {
  // 3 x 2 source: a b c / d e f, with fourth bytes set.
  Image source(3, 2);
  // The low bytes 1 to 6 identify each pixel, while the differing fourth bytes show whether the
  // kernel moves whole words or only colours.
  const uint32_t a = 0xFF000001, b = 0x01000002, c = 0x80000003, d = 4, e = 5, f = 6;
  source.At(0, 0) = a, source.At(1, 0) = b, source.At(2, 0) = c;
  source.At(0, 1) = d, source.At(1, 1) = e, source.At(2, 1) = f;
  Image target(2, 3, kUnwritten);
  Rotate90Rows(source.rows(), target.rows());
  // c f / b e / a d
  const uint32_t expected[3][2] = {{c, f}, {b, e}, {a, d}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(expected[y][x], target.At(x, y)) << x << "," << y;
}

TEST(NormaliseAngle, GivesTheRemainderOfRepeatedSteps) {
  struct Case {
    double angle, expected;
  };
  const Case cases[] = {
      {0, 0},       {360, 0},        {-360, 0},   {720, 0},    {30, 30},       {450, 90},
      {-90, 270},   {-270, 90},      {359.5, 359.5}, {720.25, 0.25}, {-0.5, 359.5},
      {-1e-20, 0},  // rounds up to 360, which counts as 0
  };
  for (const Case& c : cases) {
    // Starting at -1, which is outside the result range, makes a call that returns true without
    // storing anything fail.
    double r = -1;
    ASSERT_TRUE(NormaliseAngle(c.angle, &r)) << c.angle;
    EXPECT_EQ(c.expected, r) << c.angle;
  }
  // The stepwise loop on many angles of every kind of fraction.
  geometry_reference::Random random(7);
  for (int i = 0; i < 2000; ++i) {
    // The cast and division keep the angle within -32768 to 32768, so the stepping loops below
    // need at most 92 rounds. Even rounds use exact multiples of 1/65536; odd ones are scaled by
    // 0.37 to get fractions that fill the mantissa.
    double angle = (static_cast<int32_t>(random.Next()) / 65536.0) * (i % 2 ? 0.37 : 1.0);
    double stepped = angle;
    while (stepped >= 360) stepped -= 360;
    while (stepped < 0) stepped += 360;
    // Adding 360 to a tiny negative value can round to exactly 360, which lies outside the
    // half-open range and has to count as 0.
    if (stepped == 360) stepped = 0;
    double r;
    ASSERT_TRUE(NormaliseAngle(angle, &r));
    // The comparison is exact, without a tolerance: the caller picks the quarter turns by testing
    // the result with ==, so a last-bit error would send 90 degrees through the shears.
    ASSERT_EQ(stepped, r) << angle;
  }
}

// Repeated subtraction cannot serve as the reference here. Doubles near 1e20 are 16384 apart, so
// taking away 360 changes nothing and the loop would never end.
TEST(NormaliseAngle, ReducesHugeAnglesAndRefusesThoseWithoutRemainder) {
  for (double angle : {1e300, -1e300, 1e20, 9007199254740993.0 * 4}) {
    double r = -1;
    ASSERT_TRUE(NormaliseAngle(angle, &r)) << angle;
    EXPECT_TRUE(r >= 0 && r < 360) << angle << " gave " << r;
    // The inner fmod gives a value between -360 and 360 with the sign of the angle; adding 360
    // makes it non-negative, and the outer fmod brings it back below 360.
    EXPECT_EQ(fmod(fmod(angle, 360) + 360, 360), r) << angle;
  }
  double r;
  EXPECT_FALSE(NormaliseAngle(INFINITY, &r));
  EXPECT_FALSE(NormaliseAngle(-INFINITY, &r));
  EXPECT_FALSE(NormaliseAngle(NAN, &r));
}

TEST(SkewRow, SplitsPixelsAndBlendsBothEnds) {
  // Blue only: 200, 100, 255 moved by 1.5 into a row of 5 over a background of blue 16.
  Image source(3, 1);
  source.At(0, 0) = 200, source.At(1, 0) = 100, source.At(2, 0) = 0xFF0000FF;
  Image target(5, 1, kUnwritten);
  // Arguments after the rows are the row 0, the whole shift 1, the fraction 0.5 and the
  // background. Each pixel hands its truncated share to the next and keeps the rest, so nothing is
  // lost: 255 splits into 127 and 128, and the five results add up to 587, the source's 555 plus
  // two background pixels of 16.
  SkewRow(source.rows(), target.rows(), 0, 1, 0.5, 16);
  // bw = 8; 200 - 100 + 8; 100 - 50 + 100; 255 - 127 + 50; trailing 16 - 8 + 127.
  const uint32_t expected[5] = {16, 108, 150, 178, 135};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(expected[x], target.At(x, 0)) << x;
}

// With 7 pixels going into 9 columns, k = 1 puts the trailing blend in the last column, k = 2
// pushes it just outside, k = 6 cuts the row off, and k = -9 and 12 miss the target altogether.
// The columns, 5 pixels into 8 rows, meet the corresponding limits at k = 2, 6, -9 and 12.
TEST(SkewRowAndColumn, MatchReferenceForEveryShift) {
  // Shifts that put the row partly or wholly outside the target, on both sides.
  for (int32_t k : {-9, -3, -1, 0, 1, 2, 6, 12})
    for (double w : {0.0, 0.25, 0.5, 0.999})
      for (bool bottomUp : {true, false}) {
        Image source = RandomImage(7, 5, k * 13 + static_cast<int>(w * 8), bottomUp);
        Image rowTarget(9, 5, kUnwritten), rowExpected(9, 5, kUnwritten);
        // A call fills one line only, so the images can be compared only after every row, and
        // below every column, has been done.
        for (int32_t y = 0; y < 5; ++y) {
          SkewRow(source.rows(), rowTarget.rows(), y, k, w, kBackground);
          geometry_reference::SkewRow(source.rows(), rowExpected, y, k, w, kBackground);
        }
        EXPECT_EQ("", FirstMismatch(rowExpected, rowTarget)) << "row k=" << k << " w=" << w;
        Image columnTarget(7, 8, kUnwritten, bottomUp), columnExpected(7, 8, kUnwritten);
        for (int32_t x = 0; x < 7; ++x) {
          SkewColumn(source.rows(), columnTarget.rows(), x, k, w, kBackground);
          geometry_reference::SkewColumn(source.rows(), columnExpected, x, k, w, kBackground);
        }
        EXPECT_EQ("", FirstMismatch(columnExpected, columnTarget)) << "column k=" << k << " w=" << w;
      }
}

Image Turn(void (*kernel)(const PixelRows&, const PixelRows&), Image& source, bool swapsSize) {
  Image target = swapsSize ? Image(source.height, source.width, kUnwritten) : Image(source.width, source.height, kUnwritten);
  kernel(source.rows(), target.rows());
  return target;
}

// The rotation as the plug-in composes it from the kernels, on plain images.
bool RotateWithKernels(Image& source, double angle, uint32_t background, Image* result) {
  double r;
  if (!NormaliseAngle(angle, &r)) return false;
  // Whole quarter turns return here without any shear, so their pixels are moved and never
  // blended.
  if (r == 0) return *result = source, true;
  if (r == 90) return *result = Turn(Rotate90Rows, source, true), true;
  if (r == 180) return *result = Turn(Rotate180Rows, source, false), true;
  if (r == 270) return *result = Turn(Rotate270Rows, source, true), true;
  // The nearest lower quarter turn is done exactly and only the remainder, strictly between 0 and
  // 90 degrees, is sheared: 100 becomes 90 and 10, 200 becomes 180 and 20, 300 becomes 270 and 30.
  Image base = source;
  double residual = r;
  if (r > 90 && r < 180) base = Turn(Rotate90Rows, source, true), residual = r - 90;
  if (r > 180 && r < 270) base = Turn(Rotate180Rows, source, false), residual = r - 180;
  if (r > 270) base = Turn(Rotate270Rows, source, true), residual = r - 270;
  ShearPlan plan;
  // The plan must be made from base, not source, because a turn by 90 or 270 has exchanged the
  // sides.
  if (!PlanShearRotation(base.width, base.height, residual, &plan)) return false;
  Image t1(plan.width1, plan.height1, kUnwritten), t2(plan.width2, plan.height2, kUnwritten),
      t3(plan.width3, plan.height3, kUnwritten);
  // Each shear reads the complete result of the one before, so the order is fixed, and a pixel
  // left unwritten in t1 or t2 would carry on into the final comparison.
  ShearFirst(plan, base.rows(), t1.rows(), background);
  ShearSecond(plan, t1.rows(), t2.rows(), background);
  ShearThird(plan, t2.rows(), t3.rows(), background);
  *result = t3;
  return true;
}

// The list holds angles that reduce to every quarter turn, some inside each quadrant, and
// residuals close to 0 and to 90, such as 0.001 and 359.99, which leaves 89.99 after the turn by
// 270.
TEST(Rotate, MatchesReferenceForTheListedAngles) {
  const double angles[] = {0, 360, -360, 30, 45, 90, 100, 200, 300, 450, -90, 180, 270,
                           0.001, 89.999, 179.5, 269.9, 359.99, -1e-20};
  for (const Size& size : kSizes)
    for (double angle : angles) {
      Image source = RandomImage(size.width, size.height, size.width * 7 + size.height);
      Image actual;
      ASSERT_TRUE(RotateWithKernels(source, angle, kBackground, &actual)) << angle;
      EXPECT_EQ("", FirstMismatch(geometry_reference::Rotate(source.rows(), angle, kBackground), actual))
          << angle << " degrees of " << size.width << "x" << size.height;
    }
}

TEST(Rotate, By45DegreesHasTheRotatedSizeAndBackgroundCorners) {
  const int32_t W = 37, H = 23;
  Image source = RandomImage(W, H, 5), actual;
  ASSERT_TRUE(RotateWithKernels(source, 45, kBackground, &actual));
  const double c = cos(45 * 3.141592653589793 / 180), s = sin(45 * 3.141592653589793 / 180);
  // Both sides come to 43 here: (37 + 23) * 0.7071 is 42.43, truncated to 42, plus 1.
  EXPECT_EQ(static_cast<int32_t>(W * c + H * s) + 1, actual.width);
  EXPECT_EQ(static_cast<int32_t>(H * c + W * s) + 1, actual.height);
  EXPECT_EQ(kBackground, actual.At(0, 0));
  EXPECT_EQ(kBackground, actual.At(actual.width - 1, 0));
  EXPECT_EQ(kBackground, actual.At(0, actual.height - 1));
  EXPECT_EQ(kBackground, actual.At(actual.width - 1, actual.height - 1));
}

// At 45 degrees two sides of INT32_MAX would need a width of about 3.04e9, more than an int32_t
// holds. An empty side is refused as well.
TEST(PlanShearRotation, RefusesSizesBeyond32Bits) {
  ShearPlan plan;
  EXPECT_FALSE(PlanShearRotation(INT32_MAX, INT32_MAX, 45, &plan));
  EXPECT_FALSE(PlanShearRotation(0, 5, 45, &plan));
  ASSERT_TRUE(PlanShearRotation(7, 5, 30, &plan));
  // The second shear moves pixels along columns and keeps the width; the third moves them along
  // rows and keeps the height.
  EXPECT_EQ(plan.width1, plan.width2);
  EXPECT_EQ(plan.height2, plan.height3);
}

TEST(BoxScale, MatchesReferenceForShrinkingEnlargingAndMixed) {
  const Size targets[] = {{1, 1}, {2, 3}, {4, 4}, {7, 5}, {5, 11}, {13, 2}, {40, 31}};
  for (const Size& from : kSizes)
    for (const Size& to : targets) {
      Image source = RandomImage(from.width, from.height, from.width + 100 * to.width + to.height);
      Image target(to.width, to.height, kUnwritten);
      BoxScale(source.rows(), target.rows());
      EXPECT_EQ("", FirstMismatch(geometry_reference::BoxScale(source.rows(), to.width, to.height), target))
          << from.width << "x" << from.height << " to " << to.width << "x" << to.height;
    }
}

TEST(BoxScale, TenToFourAveragesThreeByThreeBoxesAtZeroTwoFiveSeven) {
  // Blue = x + 10 y: the mean of a 3 x 3 box is its centre's value.
  Image source(10, 10);
  // Blue reaches 99 at most and so fits its byte. The source's fourth byte is 0xFF, while the
  // expected words below have 0 there.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) source.At(x, y) = 0xFF000000u | static_cast<uint32_t>(x + 10 * y);
  Image target(4, 4, kUnwritten);
  BoxScale(source.rows(), target.rows());
  // Each start is i * 10 / 4 rounded down. The boxes cover 0-2, 2-4, 5-7 and 7-9, so columns and
  // rows 2 and 7 count in two boxes. For j = 1, i = 2 the centre is (3, 6) and the blue 63.
  const int starts[4] = {0, 2, 5, 7};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(static_cast<uint32_t>(starts[j] + 1 + 10 * (starts[i] + 1)), target.At(j, i)) << j << "," << i;
}

TEST(BoxScale, SameSizeCopiesColoursWithFourthByteZero) {
  Image source = RandomImage(7, 5, 3), target(7, 5, kUnwritten);
  BoxScale(source.rows(), target.rows());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(source.At(x, y) & 0xFFFFFF, target.At(x, y));
}

TEST(BoxScale, SumsHugeBoxesIn64Bits) {
  // 4200 x 4100 white pixels into one: 255 times more than 2^32 / 255 pixels.
  Image source(4200, 4100, 0x00FFFFFF), target(1, 1, kUnwritten);
  // The sum per channel is 17,220,000 * 255 = 4,391,100,000, just above 2^32. A 32-bit sum would
  // wrap to 96,132,704 and give a mean of 5 instead of 255.
  BoxScale(source.rows(), target.rows());
  EXPECT_EQ(0x00FFFFFFu, target.At(0, 0));
}

TEST(CubicEnlarge, MatchesReferenceOnAllFourBytes) {
  const Size cases[][2] = {{{1, 1}, {3, 5}},   {{2, 3}, {5, 7}},    {{7, 5}, {23, 11}},
                           {{7, 5}, {8, 6}},   {{13, 9}, {40, 31}}, {{3, 2}, {100, 3}}};
  for (const auto& c : cases)
    for (bool bottomUp : {true, false}) {
      const Size from = c[0], to = c[1];
      Image source = RandomImage(from.width, from.height, to.width * 17 + from.height, bottomUp);
      Image target(to.width, to.height, kUnwritten);
      // The call reports failure through its result, so the test stops here before comparing a
      // target that may not be filled.
      ASSERT_TRUE(CubicEnlarge(source.rows(), target.rows()));
      EXPECT_EQ("", FirstMismatch(geometry_reference::CubicEnlarge(source.rows(), to.width, to.height), target))
          << from.width << "x" << from.height << " to " << to.width << "x" << to.height;
    }
}

TEST(CubicEnlarge, KeepsUniformPicturesAndSamplesExactlyOnTheGrid) {
  // Away from the last source row and column, where a tap falls outside and is skipped, the two
  // inner weights sum to 1 and a uniform picture stays uniform.
  Image uniform(5, 3, 0x7FC80AFF), target(11, 10, kUnwritten);
  ASSERT_TRUE(CubicEnlarge(uniform.rows(), target.rows()));
  // The loop conditions compute the source row and column by integer division: Y runs to 6 and X
  // to 8, the last ones that still map to source row 1 and column 3.
  for (int Y = 0; Y * 3 / 10 < 2; ++Y)
    for (int X = 0; X * 5 / 11 < 4; ++X) ASSERT_EQ(0x7FC80AFFu, target.At(X, Y)) << X << "," << Y;
  // Past them only the inner weight 1 - 3d^2 + 2d^3 remains: the bytes fade.
  EXPECT_LT(target.At(10, 9) & 0xFF, 0xFFu);

  // 3 x 3 to 9 x 9: every third column and row falls on a source pixel with fraction 0.
  Image source = RandomImage(3, 3, 11), big(9, 9, kUnwritten);
  ASSERT_TRUE(CubicEnlarge(source.rows(), big.rows()));
  // With d = 0 the weight 1 - 3d^2 + 2d^3 is 1, so the source word must come back unchanged in all
  // four bytes.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(source.At(x, y), big.At(3 * x, 3 * y)) << x << "," << y;
}

}  // namespace
