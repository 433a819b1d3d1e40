/*
 * Checks the two convolution passes, singly and chained, for their sums, the area they write and
 * the tap counts they refuse. Convolve chains them as source, zeroed buffer, target, with the same
 * tap count and channel bits for both. Expected values come from a reference function for random
 * kernels and from hand-worked sums or identity kernels elsewhere. Targets start out as kFill,
 * which tells a pixel written black from one never written.
 */
#include "picture/kernels/convolution.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "filters_pictures.h"
#include "tests/reference/convolution.h"

using filters_test::FirstDifference;
using filters_test::kFill;
using filters_test::Picture;
using filters_test::TestSizes;

namespace {

// Both passes as a run does them: a zeroed top-down buffer between them.
bool Convolve(const Picture& source, const double* hor, const double* ver, int taps, uint32_t channels,
              Picture& target) {
  // A column the horizontal pass leaves alone reaches the vertical pass as zero and so ends up
  // black, not as leftover fill.
  Picture buffer(source.width(), source.height(), false, 0);
  if (!ConvolveHorizontal(source.rows(), hor, taps, channels, buffer.rows())) return false;
  // The buffer was filled with 0 and not with the default word, so the check has to be given the
  // same value.
  EXPECT_TRUE(buffer.SpareUntouched(0));
  return ConvolveVertical(buffer.rows(), ver, taps, channels, target.rows());
}

TEST(ConvolutionTest, MatchesReferenceOnRandomKernels) {
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> weight(-0.6, 1.2);
  std::uniform_int_distribution<int> taps(2, 20);
  std::vector<std::pair<int, int>> sizes = TestSizes();
  // At 20 taps this size still has a computed area, columns 10 to 25 and rows 10 to 41.
  sizes.push_back({45, 61});
  for (auto size : sizes)
    for (uint32_t channels = 0; channels < 8; ++channels) {
      const int w = size.first, h = size.second, n = taps(rng);
      Picture source(w, h, rng() & 1), out(w, h, true), expected(w, h, false);
      source.Randomise(rng);
      double hor[20], ver[20];
      for (int k = 0; k < 20; ++k) {
        // Dividing by the tap count keeps the sums near the byte range: the draws average 0.3, so
        // n weights of twice that over n add up to about 0.6.
        hor[k] = weight(rng) / n * 2;
        ver[k] = weight(rng) / n * 2;
      }
      // Bits other than the three channel bits are ignored.
      const uint32_t bits = channels | (rng() & ~7u);
      ASSERT_TRUE(Convolve(source, hor, ver, n, bits, out));
      ASSERT_TRUE(filters_reference::Convolve(source.rows(), hor, ver, n, channels, expected.rows()));
      EXPECT_EQ(FirstDifference(expected, out), "") << w << "x" << h << " taps " << n << " channels " << channels;
      EXPECT_TRUE(out.SpareUntouched());
    }
}

TEST(ConvolutionTest, TapCountsOutsideTwoToTwentyWriteNothing) {
  const double weights[20] = {1, 1, 1};
  // The array holds 20 weights, so 21 or 1000 taps must be refused before any weight is read.
  for (int taps : {-5, 0, 1, 21, 1000}) {
    Picture source(8, 8), buffer(8, 8, false, 0), target(8, 8);
    source.Fill(0x00808080u);
    EXPECT_FALSE(ConvolveHorizontal(source.rows(), weights, taps, 7, buffer.rows())) << taps;
    EXPECT_FALSE(ConvolveVertical(source.rows(), weights, taps, 7, target.rows())) << taps;
    EXPECT_EQ(buffer.at(4, 4), 0u);
    EXPECT_EQ(target.at(4, 4), kFill);
  }
}

// The passes compute columns h .. W - 2h and rows h .. H - 2h; other columns of the written rows are black,
// other rows are not written, and the target's fourth byte never is.
TEST(ConvolutionTest, RangesOfThePasses) {
  // Here h is taps / 2. Width 100 with 5 taps gives columns 2 to 96; width 21 with 20 taps gives
  // 10 to 1, which is empty, yet rows 10 to 20 are still written, all black.
  struct Case {
    int width, height, taps;
    int firstColumn, lastColumn, firstRow, lastRow;  // computed; last < first: none
  } cases[] = {
      {100, 9, 5, 2, 96, 2, 5},
      {2, 2, 3, 1, 0, 1, 0},
      {3, 3, 3, 1, 1, 1, 1},
      {10, 10, 4, 2, 6, 2, 6},
      {21, 40, 20, 10, 1, 10, 20},
  };
  for (const Case& c : cases) {
    double identity[20] = {};
    // The centre tap is taps / 2 for even counts too, index 2 of 4, so a result off by one pixel
    // shows.
    identity[c.taps / 2] = 1.0;
    Picture source(c.width, c.height), out(c.width, c.height);
    // Red and green encode the position plus one, so each pixel is unique and none can pass for
    // black.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) source.at(x, y) = Pixel(x + 1, y + 1, 200) | 0x55000000u;
    ASSERT_TRUE(Convolve(source, identity, identity, c.taps, 7, out));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const bool row = y >= c.firstRow && y <= c.lastRow;
        const bool column = x >= c.firstColumn && x <= c.lastColumn;
        const uint32_t expected =
            !row ? kFill : (kFill & 0xFF000000u) | (column ? source.at(x, y) & 0xFFFFFFu : 0u);
        ASSERT_EQ(out.at(x, y), expected) << c.width << "x" << c.height << " taps " << c.taps << " at " << x << ", "
                                          << y;
      }
  }
}

TEST(ConvolutionTest, SumsTruncateThenClamp) {
  const double third = 1.0 / 3.0;
  struct Case {
    const char* what;
    double weights[3];
    uint32_t left, centre, right, expected;
  } cases[] = {
      {"box of 100, 100, 101", {third, third, third}, 100, 100, 101, 100},
      // The double sum of three thirds of 100 is 99.999999999999986.
      {"box of 100, 100, 100", {third, third, third}, 100, 100, 100, 99},
      {"negative sum", {-1, 0, 0}, 50, 0, 0, 0},
      {"-0.9 truncates to 0", {-0.009, 0, 0}, 100, 0, 0, 0},
      {"255.9", {1, 0.9, 0}, 255, 1, 0, 255},
      {"huge", {1e300, 0, 0}, 1, 0, 0, 255},
      {"huge negative", {-1e300, 0, 0}, 1, 0, 0, 0},
      {"NaN", {NAN, 0, 0}, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Only the horizontal pass: one row of three pixels, grey.
    Picture source(3, 1), buffer(3, 1, false, 0);
    // The first weight belongs to the left pixel. With three taps h is 1, so the middle pixel is
    // the only one computed.
    source.at(0, 0) = Pixel(c.left, c.left, c.left);
    source.at(1, 0) = Pixel(c.centre, c.centre, c.centre);
    source.at(2, 0) = Pixel(c.right, c.right, c.right);
    double weights[20] = {c.weights[0], c.weights[1], c.weights[2]};
    ASSERT_TRUE(ConvolveHorizontal(source.rows(), weights, 3, 7, buffer.rows()));
    EXPECT_EQ(buffer.at(1, 0), Pixel(c.expected, c.expected, c.expected)) << c.what;
  }
}

TEST(ConvolutionTest, UnselectedChannelsPassThroughInsideTheColumns) {
  // Red filtered with a zero kernel, green and blue copied from the source.
  const double zero[20] = {};
  Picture source(5, 5), out(5, 5);
  source.Fill(Pixel(90, 80, 70) | 0xFF000000u);
  ASSERT_TRUE(Convolve(source, zero, zero, 3, kConvolveRed, out));
  // Inside the columns red is filtered to 0 while 80 and 70 are copied, and the fourth byte stays
  // that of the target, not the source's 0xFF.
  EXPECT_EQ(out.at(2, 2), (kFill & 0xFF000000u) | Pixel(0, 80, 70));
  // Column 0 lies outside the computed columns, so even the unselected channels are black there,
  // while row 0 below is not written at all.
  EXPECT_EQ(out.at(0, 2), (kFill & 0xFF000000u) | Pixel(0, 0, 0));
  EXPECT_EQ(out.at(2, 0), kFill);
}

}  // namespace
