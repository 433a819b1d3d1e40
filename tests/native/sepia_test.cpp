/*
 * Checks a tinting filter that forms one grey from weighted red, green and blue, divides it by
 * 1024, adds an offset per channel and clamps the results to 0 to 255. The general entry point is
 * compared with a reference on random settings and rectangles, and with hand-computed pixels. The
 * SSE2 and AVX2 variants are then compared with the plain kernel on the same source, settings and
 * rectangle. Failure messages carry the settings, so a random case can be repeated on its own.
 */
#include "picture/kernels/sepia.h"

#include <gtest/gtest.h>
#include <math.h>

#include "filters_pictures.h"
#include "tests/reference/sepia.h"

using filters_test::FirstDifference;
using filters_test::kFill;
using filters_test::Picture;
using filters_test::TestSizes;
using filters_test::Variant;

namespace {

// The factors become integer weights in 1024ths while the offsets go in unscaled. The initialiser
// is positional: three weights, then three offsets, both in the order red, green, blue.
SepiaSettings Settings(double red, double green, double blue, int offsetRed, int offsetGreen, int offsetBlue) {
  return SepiaSettings{SepiaWeight(red), SepiaWeight(green), SepiaWeight(blue), offsetRed, offsetGreen, offsetBlue};
}

TEST(SepiaTest, MatchesReferenceOnRandomSettings) {
  std::mt19937 rng(51);
  std::uniform_real_distribution<double> factor(-1.5, 1.5);
  std::uniform_int_distribution<int> offset(-300, 300);
  for (auto size : TestSizes()) {
    const int w = size.first, h = size.second;
    // The edges are drawn independently and reach three past the picture on either side, so a
    // rectangle may stick out or have its maximum below its minimum.
    std::uniform_int_distribution<int> edgeX(-3, w + 3), edgeY(-3, h + 3);
    // Result and expectation are given opposite row orders, so both sides must find a pixel by its
    // row number and not by its place in memory.
    Picture source(w, h, rng() & 1), out(w, h, false), expected(w, h, true);
    source.Randomise(rng);
    // Drawing into named variables fixes the order of the draws. As function arguments they would
    // be evaluated in an unspecified order, and the seed would not give the same settings with
    // each compiler.
    const double fr = factor(rng), fg = factor(rng), fb = factor(rng);
    const int sr = offset(rng), sg = offset(rng), sb = offset(rng);
    const int minX = edgeX(rng), minY = edgeY(rng), maxX = edgeX(rng), maxY = edgeY(rng);
    SepiaRows(source.rows(), Settings(fr, fg, fb, sr, sg, sb), FilterRect(minX, minY, maxX, maxY, w, h), out.rows());
    filters_reference::Sepia(source.rows(), fr, fg, fb, sr, sg, sb, minX, minY, maxX, maxY, expected.rows());
    EXPECT_EQ(FirstDifference(expected, out), "")
        << w << "x" << h << " factors " << fr << ", " << fg << ", " << fb << " offsets " << sr << ", " << sg << ", "
        << sb;
    EXPECT_TRUE(out.SpareUntouched());
  }
}

// The offset is added after the division. For the grey of 100, 1023 * 100 / 1024 truncates to 99,
// and offsets of 40, 20 and -20 give 139, 119 and 79. Pure red gives 306 * 255 / 1024 = 76. With
// the huge factor the weight is INT32_MAX, so its product with 255 needs more than 32 bits.
TEST(SepiaTest, PixelCases) {
  struct Case {
    const char* what;
    double red, green, blue;
    int offsetRed, offsetGreen, offsetBlue;
    uint32_t source, expected;
  } cases[] = {
      {"white: weights sum to 1023", 0.299, 0.587, 0.114, 0, 0, 0, Pixel(255, 255, 255), Pixel(254, 254, 254)},
      {"black", 0.299, 0.587, 0.114, 0, 0, 0, Pixel(0, 0, 0), Pixel(0, 0, 0)},
      {"pure red", 0.299, 0.587, 0.114, 0, 0, 0, Pixel(255, 0, 0), Pixel(76, 76, 76)},
      {"tinted grey of 100", 0.299, 0.587, 0.114, 40, 20, -20, Pixel(100, 100, 100), Pixel(139, 119, 79)},
      {"blue offset -300", 0.299, 0.587, 0.114, 0, 0, -300, Pixel(255, 255, 255), Pixel(254, 254, 0)},
      {"green alone", 0.0, 1.0, 0.0, 0, 0, 0, Pixel(10, 20, 30), Pixel(20, 20, 20)},
      {"negative grey", -1.0, 0.0, 0.0, 0, 0, 0, Pixel(200, 0, 0), Pixel(0, 0, 0)},
      // -1 / 1024 truncates to 0 (a shift would give -1), so an offset of 1 gives 1.
      {"negative sum truncated toward zero", -0.001, 0.0, 0.0, 1, 1, 1, Pixel(1, 0, 0), Pixel(1, 1, 1)},
      {"huge factor saturates", 1e300, 0.0, 0.0, 0, 0, 0, Pixel(255, 0, 0), Pixel(255, 255, 255)},
      {"NaN factor weighs nothing", NAN, 1.0, 0.0, 0, 0, 0, Pixel(255, 9, 0), Pixel(9, 9, 9)},
  };
  for (const Case& c : cases) {
    Picture source(2, 2), out(2, 2);
    // The set top bit must neither enter the sum nor reach the result.
    source.Fill(c.source | 0x80000000u);
    // A rectangle given as four zeros has to cover the pixel at (1, 1), the one compared below.
    SepiaRows(source.rows(), Settings(c.red, c.green, c.blue, c.offsetRed, c.offsetGreen, c.offsetBlue),
              FilterRect(0, 0, 0, 0, 2, 2), out.rows());
    EXPECT_EQ(out.at(1, 1), c.expected) << c.what;
  }
}

// The product is truncated toward zero, not rounded: 0.114 * 1024 = 116.7 gives 116, and -0.001 *
// 1024 = -1.02 gives -1. Out-of-range values and NaN need handling of their own, because
// converting them straight to an integer is undefined in C++.
TEST(SepiaTest, WeightsScaleBy1024) {
  EXPECT_EQ(SepiaWeight(0.299), 306);
  EXPECT_EQ(SepiaWeight(0.587), 601);
  EXPECT_EQ(SepiaWeight(0.114), 116);
  EXPECT_EQ(SepiaWeight(-0.001), -1);
  EXPECT_EQ(SepiaWeight(1e300), INT32_MAX);
  EXPECT_EQ(SepiaWeight(NAN), 0);
}

TEST(SepiaTest, OnlyTheRectangleIsWritten) {
  std::mt19937 rng(52);
  Picture source(100, 4), out(100, 4);
  source.Randomise(rng);
  SepiaRows(source.rows(), Settings(0.299, 0.587, 0.114, 0, 0, 0), FilterRect(10, 1, 20, 3, 100, 4), out.rows());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 100; ++x) {
      // The maximum edges are exclusive: columns 10 to 19 of rows 1 and 2 are written.
      const bool inside = x >= 10 && x < 20 && y >= 1 && y < 3;
      if (inside)
        EXPECT_EQ(Fourth(out.at(x, y)), 0u) << x << ", " << y;
      else
        EXPECT_EQ(out.at(x, y), kFill) << x << ", " << y;
    }
}

// ---- fast variants ----

typedef void (*SepiaFunction)(const PixelRows&, const SepiaSettings&, const PixelRect&, const PixelRows&);

TEST(SepiaTest, VariantsMatchThePlainKernel) {
  const Variant<SepiaFunction> variants[] = {
      {"SSE2", SepiaRows_SSE2, true},
      {"AVX2", SepiaRows_AVX2, filters_test::ProcessorHasAvx2()},
  };
  // In the third row a pixel of red 245 alone sums to -301105. Truncated division by 1024 gives
  // -294 and, with the offset 300, a red of 6; an arithmetic shift would round down to -295 and
  // give 5.
  const SepiaSettings settings[] = {
      {306, 601, 116, 0, 0, 0},                 // the defaults
      {306, 601, 116, 40, 20, -20},
      {-1229, 717, 1946, 300, -300, 5},         // negative sums: truncated toward zero
      {512, 512, 512, 70000, -70000, 1},        // offsets beyond 16 bits
      {32767, -32768, 32767, 0, -255, 255},     // the widest weights the vectors take
      {-32768, -32768, -32768, 255, 255, 255},
      {40000, 1, -1, 0, 0, 0},                  // too wide: the plain kernel does it
  };
  std::mt19937 rng(54);
  for (const auto& variant : variants) {
    // Running a variant the processor lacks would stop the test program with an illegal
    // instruction.
    if (!variant.supported) continue;
    filters_test::ForVariantRects(rng, [&](const Picture& source, const PixelRect& rect, bool large,
                                           const std::string& what) {
      const int w = source.width(), h = source.height();
      for (const SepiaSettings& set : settings) {
        // Large rectangles run with the third settings alone. The entry is recognised by its
        // address, so `set` must stay a reference into the array; a copy would match nothing and
        // skip them all.
        if (large && &set != &settings[2]) continue;
        const std::string d = filters_test::CompareOnBothFills(
            w, h, [&](const PixelRows& t) { SepiaRows_C(source.rows(), set, rect, t); },
            [&](const PixelRows& t) { variant.function(source.rows(), set, rect, t); });
        ASSERT_EQ(d, "") << variant.name << " " << what << " weights " << set.weightRed << ", " << set.weightGreen
                         << ", " << set.weightBlue << " offsets " << set.offsetRed << ", " << set.offsetGreen << ", "
                         << set.offsetBlue;
      }
    });
  }
}

}  // namespace

namespace {

// Rectangles large enough to be written with streaming stores, reaching neither, one or both of the
// picture's top and bottom rows, on sources of both storage orders: the fast variants walk the rows in
// rising addresses, so they start at the rectangle's bottom or top row depending on the order.
TEST(SepiaTest, VariantsOnStreamedRectanglesOfBothRowOrders) {
  const Variant<void (*)(const PixelRows&, const SepiaSettings&, const PixelRect&, const PixelRows&)> variants[] = {
      {"SSE2", SepiaRows_SSE2, true},
      {"AVX2", SepiaRows_AVX2, filters_test::ProcessorHasAvx2()},
  };
  const int w = 1100, h = 1000;
  // The lower edge y1 is exclusive. The first rectangle covers rows 5 to 997 and touches neither
  // end, the second reaches just the top row, the third just the bottom row, and the last covers
  // the whole picture.
  const PixelRect rects[] = {{3, 5, 1097, 998}, {0, 0, w, 990}, {0, 10, w, h}, {0, 0, w, h}};
  // These weights and offsets give negative sums, so the truncation toward zero is tested on this
  // path too.
  const SepiaSettings settings = {-1229, 717, 1946, 300, -300, 5};
  std::mt19937 rng(7);
  for (bool bottomUp : {true, false}) {
    Picture source(w, h, bottomUp);
    source.Randomise(rng);
    for (const PixelRect& rect : rects)
      for (const auto& variant : variants) {
        if (!variant.supported) continue;
        const std::string d = filters_test::CompareOnBothFills(
            w, h, [&](const PixelRows& t) { SepiaRows_C(source.rows(), settings, rect, t); },
            [&](const PixelRows& t) { variant.function(source.rows(), settings, rect, t); });
        ASSERT_EQ(d, "") << variant.name << (bottomUp ? " bottom-up" : " top-down") << " rows " << rect.y0 << " .. "
                         << rect.y1 << ", columns " << rect.x0 << " .. " << rect.x1;
      }
  }
}

}  // namespace
