// The fast variants of both convolution passes and of the banded run against the plain kernels: odd
// sizes up to past several chunks and strips, every tap count and channel subset, weights that hit the
// corners of the double sums and of the exact integer sums, outputs pre-filled with two different words.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filters_pictures.h"
#include "picture/kernels/convolution.h"

using filters_test::Picture;
using filters_test::SourceFill;
using filters_test::Variant;

namespace {

typedef bool (*PassFunction)(const PixelRows&, const double*, int32_t, uint32_t, const PixelRows&);

struct Pass {
  const char* name;
  PassFunction plain;
  Variant<PassFunction> variants[3];
};

const Pass kPasses[] = {
    {"horizontal",
     ConvolveHorizontal_C,
     {{"SSE2", ConvolveHorizontal_SSE2, true},
      {"AVX2", ConvolveHorizontal_AVX2, filters_test::ProcessorHasAvx2()},
      {"AVX-512", ConvolveHorizontal_AVX512, variants_test::ProcessorHasAvx512()}}},
    {"vertical",
     ConvolveVertical_C,
     {{"SSE2", ConvolveVertical_SSE2, true},
      {"AVX2", ConvolveVertical_AVX2, filters_test::ProcessorHasAvx2()},
      {"AVX-512", ConvolveVertical_AVX512, variants_test::ProcessorHasAvx512()}}},
};

// Kinds of weights: the first five take the double sums, the dyadic ones the integer sums (the small
// ones mostly the narrow sums of the AVX2 variant), the near dyadic ones look dyadic but are not, or not
// within 16 bits, and must take the double sums again.
enum WeightKind {
  kMixed,       // positive and negative, summing to about 1
  kNegative,    // all negative: sums of -0.0 on black
  kTiny,        // subnormal and barely normal
  kHuge,        // sums far beyond 255 and below 0, and overflow to infinity
  kSpecial,     // NaN, infinities and zeros of both signs among ordinary weights
  kBinomial,    // the binomial blur over a power of two
  kDyadic,      // random 16-bit integers over 2^0 .. 2^30
  kWideDyadic,  // the extreme 16-bit integers -32768 and 32767
  kNearDyadic,  // one weight 32768 / 2^s, 2^-40, or a third
  kSmallDyadic, // integers 0 .. 127 over 2^s, the two of a pair at most 128 and all at most 257
  kWeightKinds
};
const char* const kKindNames[kWeightKinds] = {"mixed",    "negative", "tiny",        "huge",        "special",
                                              "binomial", "dyadic",   "wide dyadic", "near dyadic", "small dyadic"};

// Fills all 20 weights; those from taps on are NaN, which no kernel may read.
void MakeWeights(WeightKind kind, int taps, std::mt19937& rng, double weights[20]) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int shift = static_cast<int>(rng() % 31);
  for (int k = 0; k < 20; ++k) {
    const double u = unit(rng);
    const int32_t integer = static_cast<int32_t>(rng() % 65536) - 32768;
    double w = 0.0;
    switch (kind) {
      case kMixed: w = (u * 1.8 - 0.6) * 2 / taps; break;
      case kNegative: w = -u; break;
      case kTiny: w = (u - 0.3) * (k % 2 ? 1e-310 : 3e-308); break;
      case kHuge: w = (u - 0.4) * (k % 3 ? 1e300 : 1e308); break;
      case kSpecial: {
        const double specials[] = {NAN, INFINITY, -INFINITY, -0.0, 0.0, u - 0.2, u, 1.0};
        w = specials[rng() % 8];
        break;
      }
      case kBinomial: {
        double c = 1.0;
        for (int i = 0; i < k; ++i) c = c * (taps - 1 - i) / (i + 1);
        w = ldexp(c, -(taps - 1));
        break;
      }
      case kDyadic: w = ldexp(integer, -shift); break;
      case kWideDyadic: w = ldexp(k % 2 ? -32768 : 32767, -shift); break;
      case kNearDyadic: w = ldexp(integer, -shift); break;
      default: break;
    }
    weights[k] = k < taps ? w : NAN;
  }
  if (kind == kSmallDyadic) {
    // Weights of 127, pairs of 128 and totals of 257 most of the time: the largest the narrow sums
    // take. Now and then a weight of 128 or a total of 258, which they do not.
    const int totals[] = {257, 257, 258, static_cast<int>(rng() % 258)};
    int left = totals[rng() % 4];
    for (int k = 0; k < taps; ++k) {
      const int most = rng() % 16 ? 127 : 128;
      const int partner = k % 2 ? static_cast<int>(ldexp(weights[k - 1], shift)) : 0;
      const int room = std::min(std::min(most, 128 - partner), left);
      const int m = k % 2 || rng() % 2 ? room : static_cast<int>(rng() % (room + 1));
      weights[k] = ldexp(m, -shift);
      left -= m;
    }
  }
  if (kind == kNearDyadic) {
    const double misses[] = {ldexp(32768 + 2 * static_cast<int>(rng() % 100) + 1, -shift), ldexp(1.0, -40), 1.0 / 3};
    weights[rng() % taps] = misses[rng() % 3];
  }
}

// Runs a pass's plain kernel and one variant on the same input, each into pictures pre-filled with two
// different words; the first difference, or "".
std::string ComparePass(const Pass& pass, PassFunction fast, const Picture& input, const double* weights, int taps,
                        uint32_t channels) {
  return filters_test::CompareOnBothFills(
      input.width(), input.height(),
      [&](const PixelRows& out) { EXPECT_TRUE(pass.plain(input.rows(), weights, taps, channels, out)); },
      [&](const PixelRows& out) { EXPECT_TRUE(fast(input.rows(), weights, taps, channels, out)); });
}

std::string Describe(const Pass& pass, const char* variant, int w, int h, SourceFill fill, WeightKind kind, int taps,
                     uint32_t channels) {
  char text[200];
  snprintf(text, sizeof text, "%s %s on %d x %d, fill %s, %s weights, %d taps, channels %u", pass.name, variant, w, h,
           filters_test::FillName(fill), kKindNames[kind], taps, channels);
  return text;
}

// Widths 1 .. 67 with heights up to 40, then sizes past several row chunks and column strips.
std::vector<std::pair<int, int>> Sizes() {
  std::vector<std::pair<int, int>> sizes;
  for (int w = 1; w <= 67; ++w) sizes.push_back({w, 1 + w * 7 % 40});
  sizes.push_back({1031, 29});
  sizes.push_back({29, 517});
  sizes.push_back({301, 71});
  return sizes;
}

TEST(ConvolutionVariants, MatchThePlainKernelsOnEverySize) {
  // Tap count, channel subset and kind of weights change from case to case, so that together the
  // cases cover each of them on many sizes.
  std::mt19937 rng(1414);
  int run = 0;
  for (auto size : Sizes())
    for (SourceFill fill : filters_test::kSourceFills) {
      const int w = size.first, h = size.second;
      Picture input(w, h, run % 2 == 0);
      filters_test::FillSource(input, fill, rng);
      const int taps = 2 + run % 19;
      const uint32_t channels = static_cast<uint32_t>(run * 3 % 8) | (rng() & ~7u);
      const WeightKind kind = static_cast<WeightKind>(run % kWeightKinds);
      ++run;
      double weights[20];
      MakeWeights(kind, taps, rng, weights);
      for (const Pass& pass : kPasses)
        for (const auto& variant : pass.variants) {
          if (!variant.supported) continue;
          ASSERT_EQ(ComparePass(pass, variant.function, input, weights, taps, channels), "")
              << Describe(pass, variant.name, w, h, fill, kind, taps, channels);
        }
    }
}

TEST(ConvolutionVariants, MatchThePlainKernelsForEveryTapCountChannelsAndWeights) {
  std::mt19937 rng(2718);
  const int w = 53, h = 47;
  for (SourceFill fill : filters_test::kSourceFills) {
    Picture input(w, h, fill != filters_test::kHighBytes);
    filters_test::FillSource(input, fill, rng);
    for (int taps = 2; taps <= 20; ++taps)
      for (uint32_t channels = 0; channels < 8; ++channels)
        for (int k = 0; k < kWeightKinds; ++k) {
          const WeightKind kind = static_cast<WeightKind>(k);
          double weights[20];
          MakeWeights(kind, taps, rng, weights);
          for (const Pass& pass : kPasses)
            for (const auto& variant : pass.variants) {
              if (!variant.supported) continue;
              ASSERT_EQ(ComparePass(pass, variant.function, input, weights, taps, channels), "")
                  << Describe(pass, variant.name, w, h, fill, kind, taps, channels);
            }
        }
  }
}

typedef bool (*RunFunction)(const PixelRows&, const double*, const double*, int32_t, uint32_t, const PixelRows&,
                            const PixelRows&);

// The variants of a run, each used where the processor has it.
std::vector<Variant<RunFunction>> RunVariants() {
  std::vector<Variant<RunFunction>> v = {{"SSE2", ConvolveRun_SSE2, true}};
  if (filters_test::ProcessorHasAvx2()) v.push_back({"AVX2", ConvolveRun_AVX2, true});
  if (variants_test::ProcessorHasAvx512()) v.push_back({"AVX-512", ConvolveRun_AVX512, true});
  return v;
}

// The first difference between a variant's run and the plain passes' (each with a zeroed buffer of its
// own), on both fills of the target; empty when there is none.
std::string CompareRun(RunFunction run, const Picture& source, const double* hor, const double* ver, int taps,
                       uint32_t channels) {
  const int w = source.rows().width, h = source.rows().height;
  return filters_test::CompareOnBothFills(
      w, h,
      [&](const PixelRows& out) {
        Picture buffer(w, h, true, 0);
        EXPECT_TRUE(ConvolveRun_C(source.rows(), hor, ver, taps, channels, buffer.rows(), out));
      },
      [&](const PixelRows& out) {
        Picture buffer(w, h, false, 0);
        EXPECT_TRUE(run(source.rows(), hor, ver, taps, channels, buffer.rows(), out));
      });
}

TEST(ConvolutionVariants, BandedRunsMatchThePlainPasses) {
  // Pictures wide enough for bands of a few rows, so that the window of horizontal results wraps many
  // times; each pass's weights of their own kind, so that integer and double passes meet.
  const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {3, 3}, {9, 2}, {67, 40}, {4099, 75}, {2053, 131}};
  std::mt19937 rng(3141);
  int run = 0;
  for (auto size : sizes)
    for (int repeat = 0; repeat < 6; ++repeat) {
      const int w = size.first, h = size.second;
      Picture source(w, h, run % 2 == 0);
      filters_test::FillSource(source, filters_test::kRandomBytes, rng);
      const int taps = run % 3 == 0 ? 9 : 2 + static_cast<int>(rng() % 19);
      const uint32_t channels = static_cast<uint32_t>(run % 8);
      const WeightKind horKind = static_cast<WeightKind>(run % kWeightKinds);
      const WeightKind verKind = static_cast<WeightKind>((run * 5 + 3) % kWeightKinds);
      ++run;
      double hor[20], ver[20];
      MakeWeights(horKind, taps, rng, hor);
      MakeWeights(verKind, taps, rng, ver);
      for (const auto& variant : RunVariants()) {
        ASSERT_EQ(CompareRun(variant.function, source, hor, ver, taps, channels), "")
            << "run " << variant.name << " on " << w << " x " << h << ", " << taps << " taps, channels "
            << channels << ", " << kKindNames[horKind] << " / " << kKindNames[verKind] << " weights";
      }
    }
}

// Weights of a double pass whose sums need no limits (finite, +0.0 or more, adding up to at most
// 1 + 2^-9), and ones outside that: a total of 1.01, past 256 / 255, and a -0.0 among them.
enum BoundedKind { kGaussian, kFullTotal, kTooLarge, kNegativeZero, kBoundedKinds };
const char* const kBoundedNames[kBoundedKinds] = {"gaussian", "total 1 + 2^-9", "total 1.01", "with -0.0"};

void MakeBoundedWeights(BoundedKind kind, int taps, std::mt19937& rng, double weights[20]) {
  std::uniform_real_distribution<double> unit(0.05, 1.0);
  double total = 0.0;
  for (int k = 0; k < taps; ++k) total += weights[k] = exp(-(k - taps / 2) * (k - taps / 2) / 4.5) * unit(rng);
  const double scale[kBoundedKinds] = {1.0, 1.0 + 1.0 / 512, 1.01, 1.0};
  for (int k = 0; k < taps; ++k) weights[k] = weights[k] / total * scale[kind];
  if (kind == kNegativeZero) weights[rng() % taps] = -0.0;
  for (int k = taps; k < 20; ++k) weights[k] = NAN;
}

TEST(ConvolutionVariants, RunsOfTwoDoublePassesMatchThePlainPasses) {
  // Both passes with double weights go down strips of columns with no buffer: widths below the taps,
  // across one and several strips, heights down to the smallest that gives a row; every channel subset;
  // weights with and without the limits, on sources of bytes 0/1 and 254/255 too, where the sums
  // sit on the ends of the byte range.
  const std::pair<int, int> sizes[] = {{1, 7}, {6, 9}, {13, 3}, {50, 31}, {97, 12}, {251, 40}, {509, 23}};
  const WeightKind kinds[] = {kMixed, kNegative, kTiny, kHuge, kSpecial, kNearDyadic};
  std::mt19937 rng(1618);
  int run = 0;
  for (auto size : sizes)
    for (uint32_t channels = 0; channels < 8; ++channels) {
      const int w = size.first, h = size.second;
      // At most the taps that leave a computed row and column, where there are any.
      const int taps = std::min(2 + (run * 7) % 19, std::max(2, std::min(w, h) / 3 * 2 + 1));
      Picture source(w, h, run % 2 == 0);
      const SourceFill fill = run % 4 == 1 ? filters_test::kHighBytes : filters_test::kSourceFills[run % 3];
      filters_test::FillSource(source, fill, rng);
      double hor[20], ver[20];
      std::string kindText;
      if (run % 2) {
        const BoundedKind hk = static_cast<BoundedKind>(run / 2 % kBoundedKinds);
        const BoundedKind vk = static_cast<BoundedKind>((run / 2 + 1 + run / 8) % kBoundedKinds);
        MakeBoundedWeights(hk, taps, rng, hor);
        MakeBoundedWeights(vk, taps, rng, ver);
        kindText = std::string(kBoundedNames[hk]) + " / " + kBoundedNames[vk];
      } else {
        const WeightKind hk = kinds[run / 2 % 6], vk = kinds[(run / 2 + 1 + run / 12) % 6];
        MakeWeights(hk, taps, rng, hor);
        MakeWeights(vk, taps, rng, ver);
        kindText = std::string(kKindNames[hk]) + " / " + kKindNames[vk];
      }
      ++run;
      for (const auto& variant : RunVariants()) {
        ASSERT_EQ(CompareRun(variant.function, source, hor, ver, taps, channels), "")
            << "run " << variant.name << " on " << w << " x " << h << ", fill "
            << filters_test::FillName(fill) << ", " << taps << " taps, channels " << channels << ", "
            << kindText << " weights";
      }
    }
}

TEST(ConvolutionVariants, RunsOfTwoDoublePassesOnAllThreeChannelsMatchThePlainPasses) {
  // With all three channels the strip run packs the pixel words from the sums in registers: every kind
  // of weight, NaN, infinities and sums far outside the byte range among them, in either pass; widths
  // that end strips in part of a register block, several strips, and the edge columns left zero.
  const std::pair<int, int> sizes[] = {{5, 5}, {13, 9}, {99, 14}, {509, 11}, {67, 33}};
  const WeightKind kinds[] = {kMixed, kNegative, kTiny, kHuge, kSpecial, kNearDyadic};
  const int tapCounts[] = {2, 3, 5, 9, 20};
  std::mt19937 rng(2718);
  int run = 0;
  for (auto size : sizes)
    for (WeightKind hk : kinds) {
      const int w = size.first, h = size.second;
      const WeightKind vk = kinds[(run + 1 + run / 6) % 6];
      const int taps = std::min(tapCounts[run % 5], std::max(2, std::min(w, h) / 3 * 2 + 1));
      ++run;
      Picture source(w, h, run % 2 == 0);
      const SourceFill fill = run % 4 == 1 ? filters_test::kHighBytes : filters_test::kSourceFills[run % 3];
      filters_test::FillSource(source, fill, rng);
      double hor[20], ver[20];
      MakeWeights(hk, taps, rng, hor);
      MakeWeights(vk, taps, rng, ver);
      const uint32_t channels = kConvolveRed | kConvolveGreen | kConvolveBlue;
      for (const auto& variant : RunVariants()) {
        ASSERT_EQ(CompareRun(variant.function, source, hor, ver, taps, channels), "")
            << "run " << variant.name << " on " << w << " x " << h << ", fill "
            << filters_test::FillName(fill) << ", " << taps << " taps, " << kKindNames[hk] << " / "
            << kKindNames[vk] << " weights";
      }
    }
}

TEST(ConvolutionVariants, LongDoubleKernelsOnRandomPicturesMatchThePlainPasses) {
  // Random bytes, where every input tells: the taps past the first eight and sixteen (which the widest
  // variant takes from further registers), odd and even numbers of output rows (made two at a time
  // there), strips that end inside a register.
  struct Case {
    int width, height, taps;
  };
  const Case cases[] = {{61, 47, 10}, {203, 40, 16}, {333, 46, 17}, {98, 61, 20}, {45, 44, 19}, {130, 30, 9}};
  std::mt19937 rng(5772);
  int run = 0;
  for (const Case& c : cases)
    for (int kind = 0; kind < 2; ++kind) {
      Picture source(c.width, c.height, run % 2 == 0);
      filters_test::FillSource(source, filters_test::kRandomBytes, rng);
      double hor[20], ver[20];
      if (kind == 0) {
        MakeBoundedWeights(kGaussian, c.taps, rng, hor);
        MakeBoundedWeights(kGaussian, c.taps, rng, ver);
      } else {
        MakeWeights(kMixed, c.taps, rng, hor);
        MakeWeights(kMixed, c.taps, rng, ver);
      }
      ++run;
      const uint32_t channels = kConvolveRed | kConvolveGreen | kConvolveBlue;
      for (const auto& variant : RunVariants()) {
        ASSERT_EQ(CompareRun(variant.function, source, hor, ver, c.taps, channels), "")
            << "run " << variant.name << " on " << c.width << " x " << c.height << ", " << c.taps << " taps, "
            << (kind == 0 ? "gaussian" : "mixed") << " weights";
      }
    }
}

TEST(ConvolutionVariants, RejectTheTapCountsThePlainKernelsReject) {
  const double weights[20] = {1, 1, 1};
  Picture input(9, 9), other(9, 8);
  input.Fill(0x00808080u);
  for (const Pass& pass : kPasses)
    for (const auto& variant : pass.variants) {
      if (!variant.supported) continue;
      for (int taps : {-1, 0, 1, 21}) {
        Picture out(9, 9);
        EXPECT_FALSE(variant.function(input.rows(), weights, taps, 7, out.rows())) << pass.name << " " << taps;
        EXPECT_EQ(filters_test::FirstDifference(Picture(9, 9), out), "") << pass.name << " " << taps;
      }
      EXPECT_FALSE(variant.function(input.rows(), weights, 3, 7, other.rows())) << pass.name;
      EXPECT_EQ(filters_test::FirstDifference(Picture(9, 8), other), "") << pass.name;
    }
  std::vector<RunFunction> runs = {ConvolveRun_C};
  for (const auto& variant : RunVariants()) runs.push_back(variant.function);
  for (RunFunction run : runs) {
    Picture buffer(9, 9, true, 0), out(9, 9);
    for (int taps : {1, 21}) EXPECT_FALSE(run(input.rows(), weights, weights, taps, 7, buffer.rows(), out.rows()));
    EXPECT_FALSE(run(input.rows(), weights, weights, 3, 7, other.rows(), out.rows()));
    EXPECT_FALSE(run(input.rows(), weights, weights, 3, 7, buffer.rows(), other.rows()));
    EXPECT_EQ(filters_test::FirstDifference(Picture(9, 9), out), "");
    EXPECT_EQ(filters_test::FirstDifference(Picture(9, 8), other), "");
  }
}

}  // namespace
