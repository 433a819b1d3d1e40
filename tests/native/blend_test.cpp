/*
 * Checks the blend, mask mix, tint and fourth-byte mask kernels against reference functions on
 * random pictures, and against hand-worked pixels where rounding, clamping or saturation decides
 * the result. The random tests run kernel and reference into separate pictures and expect an empty
 * string from FirstDifference. The SSE2 and AVX2 variants of the blend and tint are compared with
 * the plain C kernels instead, so their correctness rests on the reference tests passing too. Each
 * random test draws from one seeded generator, so adding, dropping or reordering a draw changes
 * the input of all that follow it.
 */
#include "picture/kernels/blend.h"

#include <gtest/gtest.h>
#include <math.h>

#include "filters_pictures.h"
#include "tests/reference/blend.h"

using filters_test::FirstDifference;
using filters_test::Picture;
using filters_test::TestSizes;
using filters_test::Variant;

namespace {

// ---- weighted blend ----

TEST(BlendTest, MatchesReferenceOnRandomPictures) {
  std::mt19937 rng(11);
  // The range reaches past both ends of a byte: two weights of 2.5 take a pair of 255s to 1275,
  // two of -1.5 take them to -765. The standard fixes the output of std::mt19937 but not that of
  // this distribution, so the weights may differ between standard libraries.
  std::uniform_real_distribution<double> weight(-1.5, 2.5);
  for (auto size : TestSizes()) {
    const int w = size.first, h = size.second;
    // The third argument sets the row order. Source and dest differ in it, so a kernel that
    // applied one picture's stride to another would fail here.
    Picture source(w, h, true), dest(w, h, false), out(w, h, true), expected(w, h, true);
    source.Randomise(rng);
    dest.Randomise(rng);
    const double sp = weight(rng), dp = weight(rng);
    // The kernel gets weights already turned into integers by BlendWeight, the reference gets the
    // raw doubles, so a wrong conversion shows up as a pixel difference as well.
    BlendRows(source.rows(), BlendWeight(sp), dest.rows(), BlendWeight(dp), out.rows());
    filters_reference::Blend(source.rows(), sp, dest.rows(), dp, expected.rows());
    EXPECT_EQ(FirstDifference(expected, out), "") << w << "x" << h << " weights " << sp << ", " << dp;
    EXPECT_TRUE(out.SpareUntouched());
  }
}

TEST(BlendTest, ChannelCases) {
  // The numbers stand for one channel and are used for red, green and blue alike.
  struct Case {
    double sourcePercent, destPercent;
    uint32_t source, dest, expected;
  } cases[] = {
      {0.5, 0.5, 100, 201, 150},   // (100 * 512 + 201 * 512) / 1024, truncated
      {1.0, 1.0, 255, 255, 255},   // 510 clamps
      {-1.0, 0.0, 200, 255, 0},    // negative clamps to 0
      {0.3, 0.0, 255, 255, 76},    // 0.3 becomes 307: 255 * 307 / 1024
      {0.0, 1.0, 17, 99, 99},
      {1e12, 0.0, 1, 0, 255},      // saturated weight, no overflow in the products
      {-1e12, 1e12, 255, 255, 0},  // both saturate: INT32_MIN + INT32_MAX is -1 per unit
      {NAN, 1.0, 255, 40, 40},     // NaN weighs nothing
  };
  for (const Case& c : cases) {
    Picture source(3, 2), dest(3, 2), out(3, 2);
    // Source and dest carry different non-zero fourth bytes, while the expected word has zero
    // there: the blend must clear that byte, not mix or copy it.
    source.Fill(Pixel(c.source, c.source, c.source) | 0xFF000000u);
    dest.Fill(Pixel(c.dest, c.dest, c.dest) | 0x7F000000u);
    BlendRows(source.rows(), BlendWeight(c.sourcePercent), dest.rows(), BlendWeight(c.destPercent), out.rows());
    // All pixels of a picture are equal, so one is enough; (2, 1) is the last one of the 3 x 2
    // picture.
    EXPECT_EQ(out.at(2, 1), Pixel(c.expected, c.expected, c.expected))
        << c.sourcePercent << " x " << c.source << " + " << c.destPercent << " x " << c.dest;
  }
}

// The scaled value is truncated toward zero: 0.3 * 1024 = 307.2 gives 307, and -307.2 gives -307
// where rounding down would give -308. Converting a double outside the int32_t range, or a NaN, is
// undefined in C++, so these cases must be settled before the cast.
TEST(BlendTest, WeightsScaleBy1024AndSaturate) {
  EXPECT_EQ(BlendWeight(1.0), 1024);
  EXPECT_EQ(BlendWeight(0.5), 512);
  EXPECT_EQ(BlendWeight(0.3), 307);
  EXPECT_EQ(BlendWeight(-0.3), -307);
  EXPECT_EQ(BlendWeight(1e300), INT32_MAX);
  EXPECT_EQ(BlendWeight(-1e300), INT32_MIN);
  EXPECT_EQ(BlendWeight(NAN), 0);
}

// ---- mask mix ----

TEST(BlendWithMaskTest, MatchesReferenceOnRandomPictures) {
  std::mt19937 rng(12);
  for (auto size : TestSizes()) {
    const int w = size.first, h = size.second;
    Picture source(w, h, false), dest(w, h, true), mask(w, h, true), out(w, h, false), expected(w, h, false);
    source.Randomise(rng);
    dest.Randomise(rng);
    mask.Randomise(rng);
    BlendWithMaskRows(source.rows(), dest.rows(), mask.rows(), out.rows());
    filters_reference::BlendWithMask(source.rows(), dest.rows(), mask.rows(), expected.rows());
    EXPECT_EQ(FirstDifference(expected, out), "") << w << "x" << h;
    EXPECT_TRUE(out.SpareUntouched());
  }
}

// One step below white in a single channel is enough to lower F to 254. Red is then (10 + 5080) /
// 255 = 19.96, cut to 19, green 50900 / 255 gives 199, and blue is exactly 1, so rounding to
// nearest would fail on red and green.
TEST(BlendWithMaskTest, MaskBrightnessSteersTheMix) {
  struct Case {
    uint32_t mask, expected;
  } cases[] = {
      {Pixel(255, 255, 255), Pixel(20, 200, 0)},  // white: dest
      {Pixel(0, 0, 0), Pixel(10, 100, 255)},      // black: source
      // F = 254: (source * 1 + dest * 254) / 255
      {Pixel(255, 255, 254), Pixel((10 + 20 * 254) / 255, (100 + 200 * 254) / 255, 255 / 255)},
  };
  for (const Case& c : cases) {
    Picture source(1, 1), dest(1, 1), mask(1, 1), out(1, 1);
    // All three inputs have their own fourth byte and the expected colours have none, so a byte
    // leaking from source, dest or mask can be told by its value.
    source.Fill(Pixel(10, 100, 255) | 0x11000000u);
    dest.Fill(Pixel(20, 200, 0) | 0x22000000u);
    mask.Fill(c.mask | 0x33000000u);
    BlendWithMaskRows(source.rows(), dest.rows(), mask.rows(), out.rows());
    EXPECT_EQ(out.at(0, 0), c.expected) << std::hex << c.mask;
  }
}

// ---- tint ----

TEST(TintTest, MatchesReferenceOnRandomPictures) {
  std::mt19937 rng(13);
  for (auto size : TestSizes()) {
    const int w = size.first, h = size.second;
    Picture source(w, h, true), out(w, h, false), expected(w, h, false);
    source.Randomise(rng);
    // Both base colours are cut to 24 bits; only the source picture keeps random fourth bytes.
    const uint32_t grey = rng() & 0xFFFFFF, tint = rng() & 0xFFFFFF;
    TintRows(source.rows(), MakeTintFactors(grey, tint), out.rows());
    filters_reference::Tint(source.rows(), grey, tint, expected.rows());
    EXPECT_EQ(FirstDifference(expected, out), "") << w << "x" << h << std::hex << " grey " << grey << " tint "
                                                  << tint;
    EXPECT_TRUE(out.SpareUntouched());
  }
}

// A white grey base gives each channel the full weight, so the grey value is the plain sum of the
// three, limited to 255: 100, 90 and 80 add up to 270 and come out as 255. A black base weighs
// everything with zero. The white tint then passes the grey value on unchanged to all three
// channels.
TEST(TintTest, WhiteAndBlackBases) {
  std::mt19937 rng(14);
  Picture source(9, 7), white(9, 7), black(9, 7);
  source.Randomise(rng);
  TintRows(source.rows(), MakeTintFactors(0xFFFFFF, 0xFFFFFF), white.rows());
  TintRows(source.rows(), MakeTintFactors(0x000000, 0xFFFFFF), black.rows());
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const uint32_t p = source.at(x, y);
      const uint32_t sum = Red(p) + Green(p) + Blue(p);
      const uint32_t v = sum > 255 ? 255 : sum;
      EXPECT_EQ(white.at(x, y), Pixel(v, v, v)) << x << ", " << y;
      EXPECT_EQ(black.at(x, y), 0u) << x << ", " << y;
    }
}

// Near-integer grey values where other orders of the additions, or scaling by the tint's byte before
// dividing by 255, come out one higher or lower.
TEST(TintTest, OrderOfTheDoubleOperations) {
  // In exact arithmetic the first case is (201 * 75 + 114 * 186 + 38 * 72) / 255 = 153, and 153 *
  // 75 / 255 = 45; the doubles land just below and truncate to 44. In the second the grey value is
  // 83810 / 255 = 328.67, and times 180 / 255 that is 232. Limiting grey to 255 before the tint
  // would give 180, so the clamp has to come after it.
  struct Case {
    uint32_t grey, tint, source, red;
  } cases[] = {
      {Pixel(75, 186, 72), Pixel(75, 0, 0), Pixel(201, 114, 38), 44},     // 44.999999999999993
      {Pixel(152, 201, 69), Pixel(180, 0, 0), Pixel(226, 175, 207), 232},  // exactly 232
  };
  for (const Case& c : cases) {
    Picture source(1, 1), out(1, 1);
    source.at(0, 0) = c.source;
    TintRows(source.rows(), MakeTintFactors(c.grey, c.tint), out.rows());
    // The tints have no green or blue, so those channels must be zero whatever the grey value is.
    EXPECT_EQ(out.at(0, 0), Pixel(c.red, 0, 0)) << std::hex << c.grey;
  }
}

// ---- embedded mask ----

TEST(EmbeddedMaskTest, ExtractMatchesReference) {
  std::mt19937 rng(15);
  for (bool swap : {false, true})
    for (auto size : TestSizes()) {
      const int w = size.first, h = size.second;
      Picture source(w, h, true), out(w, h, false), expected(w, h, false);
      source.Randomise(rng);
      ExtractMaskRows(source.rows(), swap, out.rows());
      filters_reference::ReadMask(source.rows(), swap, expected.rows());
      EXPECT_EQ(FirstDifference(expected, out), "") << w << "x" << h << " swap " << swap;
    }
}

TEST(EmbeddedMaskTest, ZeroFourthBytesReadBlackOrWhite) {
  Picture source(4, 3), plain(4, 3), swapped(4, 3);
  // The colour bytes are non-zero while the fourth byte is zero, so a kernel that read the mask
  // from a colour channel would give neither black nor white.
  source.Fill(0x00123456u);
  ExtractMaskRows(source.rows(), false, plain.rows());
  ExtractMaskRows(source.rows(), true, swapped.rows());
  EXPECT_EQ(plain.at(3, 2), 0x000000u);
  EXPECT_EQ(swapped.at(0, 0), 0xFFFFFFu);
}

TEST(EmbeddedMaskTest, StoreWritesOnlyFourthBytesOfTheOverlap) {
  std::mt19937 rng(16);
  // Against the 9 x 7 picture these are a mask of equal size, a larger one, a narrower one, a
  // shorter one and a single pixel. The overlap is the smaller width by the smaller height: 12 x 8
  // is cut to 9 x 7, and 4 x 7 leaves columns 4 to 8 alone.
  const std::pair<int, int> maskSizes[] = {{9, 7}, {12, 8}, {4, 7}, {9, 3}, {1, 1}};
  for (bool swap : {false, true})
    for (auto maskSize : maskSizes) {
      Picture picture(9, 7, true), expected(9, 7, false), mask(maskSize.first, maskSize.second, false);
      picture.Randomise(rng);
      // The store changes the picture in place, so the copy has to be taken before it. Copying by
      // coordinates also bridges the different row orders of the two pictures.
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) expected.at(x, y) = picture.at(x, y);
      mask.Randomise(rng);
      StoreMaskRows(picture.rows(), mask.rows(), swap);
      filters_reference::StoreMask(expected.rows(), mask.rows(), swap);
      // Whole words are compared, so a changed colour byte, or any change outside the overlap,
      // fails as well as a wrong mask byte.
      EXPECT_EQ(FirstDifference(expected, picture), "")
          << "mask " << maskSize.first << "x" << maskSize.second << " swap " << swap;
      EXPECT_TRUE(picture.SpareUntouched());
    }
}

// The stored byte comes from the mask's red channel, and swapping on both sides cancels out. If
// only one of the two kernels honoured the flag, the values would not come back.
TEST(EmbeddedMaskTest, StoredWithSwapReadsBackWithSwap) {
  std::mt19937 rng(17);
  Picture picture(11, 5), mask(11, 5), read(11, 5);
  picture.Randomise(rng);
  mask.Randomise(rng);
  StoreMaskRows(picture.rows(), mask.rows(), true);
  ExtractMaskRows(picture.rows(), true, read.rows());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 11; ++x) {
      const uint32_t r = Red(mask.at(x, y));
      EXPECT_EQ(read.at(x, y), Pixel(r, r, r)) << x << ", " << y;
    }
}

// ---- fast variants of the blend and the tint ----

typedef void (*BlendFunction)(const PixelRows&, int32_t, const PixelRows&, int32_t, const PixelRows&);
// Both pointer types must keep the exact signatures of the kernels, since the variant tables below
// are filled with the functions themselves.
typedef void (*TintFunction)(const PixelRows&, const TintFactors&, const PixelRows&);

// Calls check(source, dest, description) for every size and fill of the variant tests.
template <typename Check>
void ForVariantPictures(std::mt19937& rng, Check check) {
  for (auto size : filters_test::VariantSizes()) {
    const int w = size.first, h = size.second;
    for (filters_test::SourceFill fill : filters_test::kSourceFills) {
      // Large sizes are run with the random fill only, which limits the number of comparisons.
      if (filters_test::LargeSize(w, h) && fill != filters_test::kRandomBytes) continue;
      // The row orders are drawn too. As the generator runs on from one variant to the next, SSE2
      // and AVX2 do not see the same pictures.
      Picture source(w, h, rng() & 1), dest(w, h, rng() & 1);
      filters_test::FillSource(source, fill, rng);
      filters_test::FillSource(dest, fill, rng);
      check(source, dest, std::to_string(w) + "x" + std::to_string(h) + " " + filters_test::FillName(fill));
    }
  }
}

TEST(BlendTest, VariantsMatchThePlainKernel) {
  // An entry marked unsupported must be skipped, not called: AVX2 instructions fault on a
  // processor without them.
  const Variant<BlendFunction> variants[] = {
      {"SSE2", BlendRows_SSE2, true},
      {"AVX2", BlendRows_AVX2, filters_test::ProcessorHasAvx2()},
  };
  // These are integer weights in units of 1 / 1024, given to the kernels directly and not through
  // BlendWeight.
  const std::pair<int32_t, int32_t> weights[] = {
      {716, 307}, {512, 512}, {1024, 1024}, {0, 0},
      {-307, 1331},                 // negative sums: truncated toward zero
      {-1024, -1024},
      {8191, 8191}, {8191, 127}, {63, 63},  // the widest weights of the blend in 16-bit lanes (AVX2)
      {8192, 0}, {0, 8192},                 // just past them
      {32767, 32767}, {-32768, 32767}, {32767, -32768},  // the widest weights the vectors take
      {40000, 1}, {INT32_MIN, INT32_MAX},                // too wide: the plain kernel does them
  };
  std::mt19937 rng(18);
  for (const auto& variant : variants) {
    if (!variant.supported) continue;
    ForVariantPictures(rng, [&](const Picture& source, const Picture& dest, const std::string& what) {
      for (auto wt : weights) {
        // Large pictures use only entry 4, the pair -307 and 1331, so reordering the table changes
        // what they test.
        if (filters_test::LargeSize(source.width(), source.height()) && wt != weights[4]) continue;
        // Each kernel runs on two different pre-fills: a pixel that a variant forgot to write
        // could equal the right result on one fill by chance, but not on both.
        const std::string d = filters_test::CompareOnBothFills(
            source.width(), source.height(),
            [&](const PixelRows& t) { BlendRows_C(source.rows(), wt.first, dest.rows(), wt.second, t); },
            [&](const PixelRows& t) { variant.function(source.rows(), wt.first, dest.rows(), wt.second, t); });
        // ASSERT_EQ returns from the enclosing function, which is this lambda. A failure ends the
        // weights for this picture, and the next picture is still tried.
        ASSERT_EQ(d, "") << variant.name << " " << what << " weights " << wt.first << ", " << wt.second;
      }
    });
  }
}

TEST(TintTest, VariantsMatchThePlainKernel) {
  const Variant<TintFunction> variants[] = {
      {"SSE2", TintRows_SSE2, true},
      {"AVX2", TintRows_AVX2, filters_test::ProcessorHasAvx2()},
  };
  const std::pair<uint32_t, uint32_t> bases[] = {
      {0x4C961D, 0xFFE6B4}, {0xFFFFFF, 0xFFFFFF}, {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000},
      {Pixel(75, 186, 72), Pixel(75, 0, 0)},  // a grey value just below an integer
      {0x123456, 0xFEDCBA},
  };
  std::mt19937 rng(19);
  for (const auto& variant : variants) {
    if (!variant.supported) continue;
    ForVariantPictures(rng, [&](const Picture& source, const Picture&, const std::string& what) {
      for (auto base : bases) {
        // As in the blend test, large pictures take a single entry, here the first.
        if (filters_test::LargeSize(source.width(), source.height()) && base != bases[0]) continue;
        const TintFactors factors = MakeTintFactors(base.first, base.second);
        const std::string d = filters_test::CompareOnBothFills(
            source.width(), source.height(), [&](const PixelRows& t) { TintRows_C(source.rows(), factors, t); },
            [&](const PixelRows& t) { variant.function(source.rows(), factors, t); });
        ASSERT_EQ(d, "") << variant.name << " " << what << std::hex << " grey " << base.first << " tint "
                         << base.second;
      }
    });
    // The pixels whose grey value lands next to an integer, at every position of a vector.
    const struct {
      uint32_t grey, tint, pixel;
    } nearIntegers[] = {{Pixel(75, 186, 72), Pixel(75, 0, 0), Pixel(201, 114, 38)},
                        {Pixel(152, 201, 69), Pixel(180, 0, 0), Pixel(226, 175, 207)}};
    for (const auto& c : nearIntegers) {
      // Sixteen pixels fill four SSE2 registers or two AVX2 registers exactly, so no pixel of a
      // row is left over for a tail.
      Picture source(16, 2);
      source.Fill(c.pixel);
      const TintFactors factors = MakeTintFactors(c.grey, c.tint);
      const std::string d = filters_test::CompareOnBothFills(
          16, 2, [&](const PixelRows& t) { TintRows_C(source.rows(), factors, t); },
          [&](const PixelRows& t) { variant.function(source.rows(), factors, t); });
      EXPECT_EQ(d, "") << variant.name << std::hex << " pixel " << c.pixel;
    }
  }
}

// Every colour, sixteen rows of 4096 at a time, through a warm tone and an odd pair of bases: the fast
// variants may take shortcuts that only agree with the doubles where no grey value lands on a boundary.
TEST(TintTest, VariantsOnEveryColour) {
  const Variant<TintFunction> variants[] = {
      {"SSE2", TintRows_SSE2, true},
      {"AVX2", TintRows_AVX2, filters_test::ProcessorHasAvx2()},
  };
  const std::pair<uint32_t, uint32_t> bases[] = {{0x4C961D, 0xFFE6B4}, {0x123456, 0xFEDCBA}};
  std::mt19937 rng(20);
  Picture source(4096, 16), expected(4096, 16), actual(4096, 16);
  // 2^24 colours in blocks of 65536 make 256 rounds. The last starts at 0xFF0000 and ends at
  // 0xFFFFFF, so the counter never spills into the fourth byte, which is random instead.
  for (uint32_t first = 0; first < (1u << 24); first += 4096 * 16) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 4096; ++x) source.at(x, y) = (first + y * 4096 + x) | (rng() & 0xFF000000u);
    for (auto base : bases) {
      const TintFactors factors = MakeTintFactors(base.first, base.second);
      // The plain result is computed once for each block and base, then compared with every
      // supported variant.
      TintRows_C(source.rows(), factors, expected.rows());
      for (const auto& variant : variants) {
        if (!variant.supported) continue;
        variant.function(source.rows(), factors, actual.rows());
        // This assertion stands in the test body, so the first differing block ends the test; the
        // printed start narrows the search to 65536 colours.
        ASSERT_EQ(FirstDifference(expected, actual), "") << variant.name << std::hex << " colours from " << first
                                                         << " grey " << base.first << " tint " << base.second;
      }
    }
  }
}

}  // namespace
