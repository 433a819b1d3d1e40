// The fast variants of the geometric kernels against their plain kernels, on the same inputs: every
// width from 1 to 67 and a few large odd sizes, both storage orders, pixel fills of bytes 0/1, 254/255
// and random words, targets pre-filled with a word no kernel writes. Each comparison stops at the first
// differing pixel and prints the case.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/kernels/geometry.h"
#include "tests/reference/geometry_image.h"
#include "variants.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using variants_test::Fast;

const uint32_t kUnwritten = 0xA5C3E10Fu;

enum Fill { kLowBytes, kHighBytes, kRandom };
const Fill kFills[] = {kLowBytes, kHighBytes, kRandom};
const char* FillName(Fill f) { return f == kLowBytes ? "0/1" : f == kHighBytes ? "254/255" : "random"; }

Image Filled(int32_t width, int32_t height, Fill fill, bool bottomUp, uint32_t seed) {
  Image image(width, height, 0, bottomUp);
  std::mt19937 random(seed);
  for (uint32_t& p : image.pixels) {
    const uint32_t r = random();
    p = fill == kLowBytes ? r & 0x01010101u : fill == kHighBytes ? r | 0xFEFEFEFEu : r;
  }
  return image;
}

struct Size {
  int32_t width, height;
};

// Widths 1 .. 67 with a few heights each, then large odd pictures.
std::vector<Size> Sizes() {
  std::vector<Size> sizes;
  for (int32_t w = 1; w <= 67; ++w) {
    sizes.push_back(Size{w, 1 + w % 5});
    sizes.push_back(Size{w, 9 + w % 13});
  }
  const Size large[] = {{1025, 7}, {333, 211}, {131, 517}};
  sizes.insert(sizes.end(), large, large + 3);
  return sizes;
}

std::string Describe(const char* kernel, const char* variant, const Size& s, Fill fill, bool bottomUp) {
  std::ostringstream o;
  o << kernel << "_" << variant << " on " << s.width << " x " << s.height << ", fill " << FillName(fill) << ", "
    << (bottomUp ? "bottom-up" : "top-down");
  return o.str();
}

typedef void (*RowsKernel)(const PixelRows&, const PixelRows&);

TEST(GeometryVariants, QuarterTurnsAndMirrorsMatchThePlainKernels) {
  struct Case {
    const char* name;
    RowsKernel plain, sse2, avx2;
    bool swapsSize;
  };
  const Case cases[] = {
      {"Rotate90Rows", Rotate90Rows_C, Rotate90Rows_SSE2, Rotate90Rows_AVX2, true},
      {"Rotate180Rows", Rotate180Rows_C, Rotate180Rows_SSE2, Rotate180Rows_AVX2, false},
      {"Rotate270Rows", Rotate270Rows_C, Rotate270Rows_SSE2, Rotate270Rows_AVX2, true},
      {"HMirrorRows", HMirrorRows_C, HMirrorRows_SSE2, HMirrorRows_AVX2, false},
      {"VMirrorRows", VMirrorRows_C, VMirrorRows_SSE2, VMirrorRows_AVX2, false},
  };
  std::vector<Size> sizes = Sizes();
  sizes.push_back(Size{67, 67});
  sizes.push_back(Size{203, 149});  // several blocks of tiles, with partial ones on both edges
  for (const Case& c : cases)
    for (const auto& variant : Fast(c.sse2, c.avx2))
      for (const Size& size : sizes)
        for (Fill fill : kFills)
          for (bool bottomUp : {true, false}) {
            const Image source = Filled(size.width, size.height, fill, bottomUp, size.width * 7 + size.height);
            const int32_t tw = c.swapsSize ? size.height : size.width, th = c.swapsSize ? size.width : size.height;
            Image expected(tw, th, kUnwritten), actual(tw, th, kUnwritten, !bottomUp);
            c.plain(source.rows(), expected.rows());
            variant.function(source.rows(), actual.rows());
            const std::string mismatch = FirstMismatch(expected, actual);
            ASSERT_EQ("", mismatch) << Describe(c.name, variant.name, size, fill, bottomUp);
          }
}

TEST(GeometryVariants, QuarterTurnsStreamLargeTargetsFromTheirFirstWholeCacheLine) {
  // Targets of 16 MiB and more whose rows are whole cache lines are written past the caches, from the
  // first column that starts a line. Rows here start 8 bytes into a line, as the host's pixels do, and
  // neither side is a multiple of the tiles; after the full panels a narrower one takes the last
  // whole lines.
  const int32_t W = 2045, H = 2096;  // the turned target is 2096 x 2045: rows of 131 lines
  const Image source = Filled(W, H, kRandom, true, 77);
  for (const auto& c : {std::make_pair("Rotate90Rows", std::make_pair(Rotate90Rows_C, Fast(Rotate90Rows_SSE2, Rotate90Rows_AVX2))),
                        std::make_pair("Rotate270Rows", std::make_pair(Rotate270Rows_C, Fast(Rotate270Rows_SSE2, Rotate270Rows_AVX2)))}) {
    Image expected(H, W, kUnwritten);
    c.second.first(source.rows(), expected.rows());
    for (const auto& variant : c.second.second) {
      std::vector<uint32_t> memory(static_cast<size_t>(H) * W + 32, kUnwritten);
      uint8_t* base = reinterpret_cast<uint8_t*>(memory.data());
      base += (64 - reinterpret_cast<uintptr_t>(base) % 64) % 64 + 8;
      const PixelRows target = {base + static_cast<size_t>(W - 1) * H * 4, H * 4, H, W};
      variant.function(source.rows(), target);
      ASSERT_EQ("", FirstMismatch(expected, target)) << c.first << "_" << variant.name;
    }
  }
}

TEST(GeometryVariants, QuarterTurnsMatchFromEverySourceAlignment) {
  // The quarter turns start their tiles at the target row whose source loads are aligned, when all
  // source rows share one alignment (rows of whole vectors): pixels starting 0 .. 7 pixels into a
  // 32-byte block move that row, and the rows above and below it go pixel by pixel.
  const Size sizes[] = {{40, 150}, {136, 70}, {8, 9}};
  for (const auto& c : {std::make_pair("Rotate90Rows", std::make_pair(Rotate90Rows_C, Fast(Rotate90Rows_SSE2, Rotate90Rows_AVX2))),
                        std::make_pair("Rotate270Rows", std::make_pair(Rotate270Rows_C, Fast(Rotate270Rows_SSE2, Rotate270Rows_AVX2)))})
    for (const Size& size : sizes)
      for (int32_t shift = 0; shift < 8; ++shift) {
        const size_t count = static_cast<size_t>(size.width) * size.height;
        std::vector<uint32_t> memory(count + 16);
        uint32_t* pixels = memory.data() + (8 - reinterpret_cast<uintptr_t>(memory.data()) / 4 % 8) % 8 + shift;
        const Image image = Filled(size.width, size.height, kRandom, true, 79 + shift);
        std::copy(image.pixels.begin(), image.pixels.end(), pixels);
        const int32_t rowBytes = size.width * 4;
        const PixelRows source = {reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(size.height - 1) * rowBytes,
                                  rowBytes, size.width, size.height};
        Image expected(size.height, size.width, kUnwritten);
        c.second.first(source, expected.rows());
        for (const auto& variant : c.second.second) {
          Image actual(size.height, size.width, kUnwritten);
          variant.function(source, actual.rows());
          ASSERT_EQ("", FirstMismatch(expected, actual))
              << c.first << "_" << variant.name << " on " << size.width << " x " << size.height << ", pixels " << shift
              << " into a block";
        }
      }
}

TEST(GeometryVariants, HalfTurnAndMirrorsStreamLargeTargetsFromAnyAlignment) {
  // Targets of 16 MiB and more are streamed from the first aligned pixel of each row. Rows of 2045
  // pixels start at every alignment in turn; rows of 5 pixels are often too short to reach one.
  struct Case {
    const char* name;
    RowsKernel plain, sse2, avx2;
  };
  const Case cases[] = {
      {"Rotate180Rows", Rotate180Rows_C, Rotate180Rows_SSE2, Rotate180Rows_AVX2},
      {"HMirrorRows", HMirrorRows_C, HMirrorRows_SSE2, HMirrorRows_AVX2},
      {"VMirrorRows", VMirrorRows_C, VMirrorRows_SSE2, VMirrorRows_AVX2},
  };
  const Size sizes[] = {{2045, 2064}, {5, 840000}};
  for (const Size& size : sizes) {
    const Image source = Filled(size.width, size.height, kRandom, true, 78);
    for (const Case& c : cases) {
      Image expected(size.width, size.height, kUnwritten);
      c.plain(source.rows(), expected.rows());
      for (const auto& variant : Fast(c.sse2, c.avx2))
        for (bool bottomUp : {true, false}) {
          Image actual(size.width, size.height, kUnwritten, bottomUp);
          variant.function(source.rows(), actual.rows());
          ASSERT_EQ("", FirstMismatch(expected, actual)) << Describe(c.name, variant.name, size, kRandom, bottomUp);
        }
    }
  }
}

// ---- the free rotation's shears ----

typedef void (*ShearKernel)(const ShearPlan&, const PixelRows&, const PixelRows&, uint32_t);
struct ShearStep {
  const char* name;
  ShearKernel plain, sse2, avx2;
};
const ShearStep kShearSteps[3] = {
    {"ShearFirst", ShearFirst_C, ShearFirst_SSE2, ShearFirst_AVX2},
    {"ShearSecond", ShearSecond_C, ShearSecond_SSE2, ShearSecond_AVX2},
    {"ShearThird", ShearThird_C, ShearThird_SSE2, ShearThird_AVX2},
};

// Runs each step of a plan with every variant on the plain kernel's previous result, so each step is
// compared on its own. Empty when all agree, else the first difference.
std::string CompareShears(const ShearPlan& plan, const Image& source, uint32_t background, bool bottomUp) {
  const Size sizes[3] = {{plan.width1, plan.height1}, {plan.width2, plan.height2}, {plan.width3, plan.height3}};
  Image input = source;
  for (int step = 0; step < 3; ++step) {
    const ShearStep& s = kShearSteps[step];
    Image expected(sizes[step].width, sizes[step].height, kUnwritten, bottomUp);
    s.plain(plan, input.rows(), expected.rows(), background);
    for (const auto& variant : Fast(s.sse2, s.avx2)) {
      Image actual(sizes[step].width, sizes[step].height, kUnwritten, !bottomUp);
      variant.function(plan, input.rows(), actual.rows(), background);
      const std::string mismatch = FirstMismatch(expected, actual);
      if (!mismatch.empty()) return std::string(s.name) + "_" + variant.name + ": " + mismatch;
    }
    input = expected;
  }
  return std::string();
}

TEST(GeometryVariants, ShearsMatchThePlainKernels) {
  // Small angles shift by less than a pixel per line, large ones by almost one; 30 degrees is the
  // benchmark's.
  const double angles[] = {0.001, 7.5, 30, 45, 61.25, 89.999};
  const uint32_t backgrounds[] = {0x00FFFFFFu, 0x00000000u, 0xC93A7FD1u};
  int run = 0;
  for (const Size& size : Sizes())
    for (Fill fill : kFills) {
      const bool bottomUp = run % 2 == 0;
      const double angle = angles[run % 6];
      const uint32_t background = backgrounds[run % 3];
      ++run;
      ShearPlan plan;
      ASSERT_TRUE(PlanShearRotation(size.width, size.height, angle, &plan));
      const Image source = Filled(size.width, size.height, fill, bottomUp, run);
      const std::string mismatch = CompareShears(plan, source, background, bottomUp);
      ASSERT_EQ("", mismatch) << angle << " degrees, background " << std::hex << background << std::dec << ", "
                              << size.width << " x " << size.height << ", fill " << FillName(fill) << ", "
                              << (bottomUp ? "bottom-up" : "top-down");
    }
  // Every angle on one picture large enough for many column groups and row chunks.
  for (double angle : angles) {
    ShearPlan plan;
    ASSERT_TRUE(PlanShearRotation(203, 149, angle, &plan));
    const Image source = Filled(203, 149, kRandom, true, 5);
    ASSERT_EQ("", CompareShears(plan, source, 0x00FFFFFFu, true)) << angle << " degrees of 203 x 149";
  }
}

TEST(GeometryVariants, LinesWithoutAMultiplierTakeThePlainSkew) {
  // A shift just below a whole pixel leaves o - floor(o) rounded up to 1.0, where no 16-bit multiplier
  // exists: the third shear's first row here, the second shear's second column.
  ShearPlan plan = {};
  plan.sourceWidth = 2;
  plan.sourceHeight = 5;
  plan.sine = 1e-17;
  plan.halfTangent = 1.0;
  double o = -(plan.sourceWidth - 1) * plan.sine * plan.halfTangent;
  ASSERT_EQ(1.0, o - floor(o));
  uint32_t m;
  EXPECT_FALSE(KeepMultiplier(1.0, &m));
  const Image t2 = Filled(9, 5, kRandom, true, 3);
  Image expected(12, 5, kUnwritten);
  ShearThird_C(plan, t2.rows(), expected.rows(), 0x00123456u);
  for (const auto& variant : Fast(ShearThird_SSE2, ShearThird_AVX2)) {
    Image actual(12, 5, kUnwritten);
    variant.function(plan, t2.rows(), actual.rows(), 0x00123456u);
    EXPECT_EQ("", FirstMismatch(expected, actual)) << "ShearThird_" << variant.name;
  }

  plan.sourceWidth = 1;  // o starts at 0 and steps to -1e-17
  const Image t1 = Filled(21, 30, kRandom, true, 4);
  Image expected2(21, 33, kUnwritten);
  ShearSecond_C(plan, t1.rows(), expected2.rows(), 0x00123456u);
  for (const auto& variant : Fast(ShearSecond_SSE2, ShearSecond_AVX2)) {
    Image actual(21, 33, kUnwritten);
    variant.function(plan, t1.rows(), actual.rows(), 0x00123456u);
    EXPECT_EQ("", FirstMismatch(expected2, actual)) << "ShearSecond_" << variant.name;
  }
}

TEST(GeometryVariants, KeepMultipliersReproduceTheTables) {
  // Fractions of every kind, including those whose products round up to a whole number.
  std::vector<double> fractions = {0.0, 0.5, 0.25, 1.0 / 3, 2.0 / 3, 0.1, 0.29, 254.0 / 255, 1.0 / 255,
                                   0.99999999999999989, 1e-300};
  std::mt19937_64 random(9);
  for (int i = 0; i < 20000; ++i) fractions.push_back(static_cast<double>(random() >> 11) / 9007199254740992.0);
  int found = 0;
  for (double w : fractions) {
    uint32_t m = 0x7FFFFFFF;
    if (!KeepMultiplier(w, &m)) continue;
    ++found;
    ASSERT_LE(m, 0xFFFFu) << w;
    for (uint32_t c = 0; c < 256; ++c)
      ASSERT_EQ(static_cast<uint32_t>(static_cast<int32_t>(w * c)), (c * m) >> 16) << "w " << w << ", c " << c;
  }
  // Only the rare fraction whose rounded products are not floors of one line goes without.
  EXPECT_GE(found, static_cast<int>(fractions.size()) - 2);
  uint32_t m;
  EXPECT_FALSE(KeepMultiplier(-0.25, &m));
  EXPECT_FALSE(KeepMultiplier(NAN, &m));
}

// ---- scaling ----

TEST(GeometryVariants, BoxScaleMatchesThePlainKernel) {
  // Shrinking by whole and broken factors, enlarging, mixed, and boxes past the 257 pixels the fast
  // variants take (those fall back to the plain kernel).
  const Size targets[] = {{1, 1}, {3, 2}, {5, 7}, {16, 9}, {33, 17}, {70, 3}, {2, 40}};
  std::vector<Size> sources = Sizes();
  sources.push_back(Size{4096 / 8, 64});
  int run = 0;
  for (const Size& from : sources)
    for (const Size& to : targets) {
      const Fill fill = kFills[run % 3];
      const bool bottomUp = run++ % 2 == 0;
      const Image source = Filled(from.width, from.height, fill, bottomUp, run);
      Image expected(to.width, to.height, kUnwritten);
      BoxScale_C(source.rows(), expected.rows());
      for (const auto& variant : Fast(BoxScale_SSE2, BoxScale_AVX2)) {
        Image actual(to.width, to.height, kUnwritten, !bottomUp);
        variant.function(source.rows(), actual.rows());
        const std::string mismatch = FirstMismatch(expected, actual);
        ASSERT_EQ("", mismatch) << Describe("BoxScale", variant.name, from, fill, bottomUp) << " to " << to.width
                                << " x " << to.height;
      }
    }
  // Boxes four pixels wide that tile the rows, as in 4096 -> 1024 (4 x 4, divided by a shift) and with
  // 4 x 3 boxes (divided in floating point), on an odd strip; white boxes of the largest fast size, and
  // tiling white boxes 4 x 64 and 4 x 63 whose sums need all 16 bits.
  const Image strip = Filled(1028, 12, kRandom, true, 1);
  const Image white(257, 1, 0x00FFFFFFu);
  const Image whiteRow(1, 257, 0xFFFFFFFFu);
  const Image whiteBlock(32, 64, 0xFFFFFFFFu), whiteBlock63(32, 63, 0xFFFFFFFFu);
  const struct {
    const Image* source;
    int32_t tw, th;
  } boxes[] = {{&strip, 257, 3},     {&strip, 257, 4},    {&strip, 67, 5},       {&white, 1, 1},
               {&whiteRow, 1, 1},    {&whiteBlock, 8, 1}, {&whiteBlock63, 8, 1}};
  for (const auto& box : boxes) {
    const Image* source = box.source;
    const int32_t tw = box.tw, th = box.th;
    Image expected(tw, th, kUnwritten);
    BoxScale_C(source->rows(), expected.rows());
    for (const auto& variant : Fast(BoxScale_SSE2, BoxScale_AVX2)) {
      Image actual(tw, th, kUnwritten);
      variant.function(source->rows(), actual.rows());
      EXPECT_EQ("", FirstMismatch(expected, actual)) << "BoxScale_" << variant.name << " of " << source->width << " x "
                                                     << source->height;
    }
  }
}

TEST(GeometryVariants, CubicEnlargeMatchesThePlainKernel) {
  // Sources of every width to targets larger in both directions: most rows fit the row buffer whole;
  // a target not much wider than the source makes the fast variants work in pieces; a 1 x 1 source
  // into 2 x 2 has too small a buffer for them and takes the plain kernel.
  struct Case {
    Size from, to;
  };
  std::vector<Case> cases;
  for (int32_t w = 1; w <= 67; ++w) {
    cases.push_back(Case{{w, 1 + w % 4}, {w * 2 + 3, 6 + w % 7}});
    cases.push_back(Case{{w, 2 + w % 3}, {w + 1, 4 + w % 3}});  // pieces
  }
  cases.push_back(Case{{1, 1}, {2, 2}});
  cases.push_back(Case{{333, 21}, {1031, 77}});
  cases.push_back(Case{{61, 45}, {67, 299}});
  int run = 0;
  for (const Case& c : cases) {
    const Fill fill = kFills[run % 3];
    const bool bottomUp = run++ % 2 == 0;
    const Image source = Filled(c.from.width, c.from.height, fill, bottomUp, run);
    Image expected(c.to.width, c.to.height, kUnwritten);
    struct Held {
      CubicScratch scratch;
      ~Held() { FreeCubicScratch(&scratch); }
    } held;
    CubicScratch& scratch = held.scratch;
    ASSERT_TRUE(AllocateCubicScratch(&scratch, c.from.width, c.to.width, c.to.height));
    CubicEnlarge_C(source.rows(), expected.rows(), scratch);
    for (const auto& variant : Fast(CubicEnlarge_SSE2, CubicEnlarge_AVX2)) {
      // Scratch as the plain kernel left it, so nothing depends on its zero start.
      Image actual(c.to.width, c.to.height, kUnwritten, !bottomUp);
      variant.function(source.rows(), actual.rows(), scratch);
      const std::string mismatch = FirstMismatch(expected, actual);
      ASSERT_EQ("", mismatch) << Describe("CubicEnlarge", variant.name, c.from, fill, bottomUp) << " to "
                              << c.to.width << " x " << c.to.height;
    }
  }
}

}  // namespace
