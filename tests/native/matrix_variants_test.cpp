// The fast variants of the matrix filter against its plain kernel, on the same inputs: every width from
// 1 to 67 and a few large odd sizes (several strips and bands of rows with partial last ones), both
// storage orders, random matrices (small, near the 16-bit limits, sparse, with empty cells, separable
// ones, and ones that need 64-bit sums), displacements and scale factors at their corners, every channel subset and rectangles that are
// whole, inside, negative or empty. Targets are pre-filled with a word no kernel writes, so a pixel
// written outside the area shows up. Each comparison stops at its first difference and prints the case.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "picture/kernels/matrix.h"
#include "tests/reference/geometry_image.h"
#include "variants.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using geometry_reference::Random;

const uint32_t kUnwritten = 0xA5C3E10Fu;

typedef void (*MatrixKernel)(const PixelRows&, const PixelRows&, const MatrixSettings&, unsigned);
std::vector<variants_test::Variant<MatrixKernel>> FastVariants() {
  return variants_test::Fast<MatrixKernel>(MatrixFilter_SSE2, MatrixFilter_AVX2);
}

enum Fill { kRandomFill, kLowBytes, kHighBytes };
const char* FillName(Fill f) { return f == kRandomFill ? "random" : f == kLowBytes ? "0/1" : "254/255"; }

Image Filled(int32_t width, int32_t height, Fill fill, bool bottomUp, uint32_t seed) {
  Image image = geometry_reference::RandomImage(width, height, seed, bottomUp);
  for (uint32_t& p : image.pixels) p = fill == kLowBytes ? p & 0x01010101u : fill == kHighBytes ? p | 0xFEFEFEFEu : p;
  return image;
}

std::string Describe(const MatrixSettings& s, unsigned channels, const Image& source, const char* fill) {
  std::ostringstream o;
  o << source.width << " x " << source.height << " " << (source.bottomUp ? "bottom-up" : "top-down") << ", fill "
    << fill << ", channels " << channels << ", rect (" << s.minX << ", " << s.minY << ", " << s.maxX << ", " << s.maxY
    << "), displacement " << s.displacement << ", scale " << s.scaleFactor << ", cells";
  for (int32_t c : s.cells) o << " " << c;
  return o.str();
}

// Every fast variant against the plain kernel on one picture; empty when all agree.
std::string Compare(const Image& source, const MatrixSettings& s, unsigned channels) {
  Image expected(source.width, source.height, kUnwritten);
  MatrixFilter_C(source.rows(), expected.rows(), s, channels);
  for (const auto& v : FastVariants()) {
    Image actual(source.width, source.height, kUnwritten, !source.bottomUp);
    v.function(source.rows(), actual.rows(), s, channels);
    const std::string mismatch = FirstMismatch(expected, actual.rows());
    if (!mismatch.empty()) return std::string(v.name) + ": " + mismatch;
  }
  return "";
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Scale factors: exactly 1.0 (no multiply) and just beside it, the benchmark's 1/25, negative, tiny,
// huge both ways, zero of both signs, NaN and infinity.
const double kScales[] = {1.0, 1.0 / 25, 0.5, -0.3, 2.5, nextafter(1.0, 2.0), 1e-3, 1e300, -1e300,
                          0.0, -0.0, kNaN, kInfinity};

enum MatrixKind { kOnes, kSmall, kWide, kSparse, kAnyInt32, kOneLine, kOuterProduct, kMatrixKinds };

// Cells for each kind; kWide stays within 16 bits (empty cells aside), kAnyInt32 mostly needs 64-bit sums,
// kOuterProduct is a column times a row (zeros in both, and now and then a column too large for 16-bit
// column sums).
void FillCells(MatrixKind kind, Random& random, int32_t cells[25]) {
  for (int n = 0; n < 25; ++n) {
    const uint32_t r = random.Next();
    const int32_t any = static_cast<int32_t>(random.Next());
    switch (kind) {
      case kOnes: cells[n] = 1; break;
      case kSmall: cells[n] = r % 11 == 0 ? 255 : static_cast<int32_t>(r % 9) - 4; break;
      case kWide: cells[n] = r % 7 == 0 ? 255 + static_cast<int32_t>(r % 1000) : static_cast<int32_t>(r % 33023) - 32768; break;
      case kSparse: cells[n] = r % 5 == 0 ? static_cast<int32_t>(r % 601) - 300 : 0; break;
      case kAnyInt32: cells[n] = any; break;
      case kOneLine: cells[n] = 0; break;
      default: break;
    }
  }
  if (kind == kOuterProduct) {
    const int32_t range = random.Next() % 4 == 0 ? 60 : 6;
    int32_t a[5], b[5];
    for (int i = 0; i < 5; ++i) {
      a[i] = static_cast<int32_t>(random.Next() % (2 * range + 1)) - range;
      b[i] = static_cast<int32_t>(random.Next() % 9) - 4;
    }
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 5; ++i) cells[j * 5 + i] = a[j] * b[i];
  }
  if (kind == kOneLine) {
    // One row or one column of the matrix, the others zero (the fast path skips zero rows).
    const int line = random.Next() % 5;
    const bool row = random.Next() & 1;
    for (int i = 0; i < 5; ++i) cells[row ? line * 5 + i : i * 5 + line] = static_cast<int32_t>(random.Next() % 41) - 20;
  }
}

struct Rect {
  int32_t minX, minY, maxX, maxY;
};
// Whole, inside, right and bottom edges that do not count, negative corners, empty ones and extremes.
const Rect kRects[] = {{0, 0, 0, 0},       {1, 2, 30, 20},      {3, 1, 2, 0},          {-4, -7, 6, 5},
                       {2, 2, 1000, 1000}, {5, 0, 11, 0},       {-1, -1, -1, -1},     {0, 3, 0, 8},
                       {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}};

TEST(MatrixVariants, MatchThePlainKernelOnEverySizeAndSetting) {
  struct Size {
    int32_t width, height;
  };
  std::vector<Size> sizes;
  for (int32_t w = 1; w <= 67; ++w) {
    sizes.push_back(Size{w, 1 + w % 6});
    sizes.push_back(Size{w, 5 + w % 11});
  }
  const Size large[] = {{1029, 9}, {517, 70}, {263, 141}};  // strips and bands with partial last ones
  sizes.insert(sizes.end(), large, large + 3);
  Random random(11);
  uint32_t turn = 0;
  for (const Size& size : sizes)
    for (int kind = 0; kind < kMatrixKinds; ++kind)
      for (bool bottomUp : {true, false}) {
        ++turn;
        MatrixSettings s = {};
        FillCells(static_cast<MatrixKind>(kind), random, s.cells);
        s.displacement = turn % 9 == 0 ? static_cast<int32_t>(random.Next())
                                       : static_cast<int32_t>(random.Next() % 601) - 300;
        s.scaleFactor = kScales[turn % (sizeof kScales / sizeof kScales[0])];
        // Whole pictures half the time, so the large ones run their full strips.
        const Rect r = turn % 2 ? Rect{0, 0, 0, 0} : kRects[(turn / 2) % (sizeof kRects / sizeof kRects[0])];
        s.minX = r.minX, s.minY = r.minY, s.maxX = r.maxX, s.maxY = r.maxY;
        const unsigned channels = (turn / 3) % 8;
        const Fill fill = static_cast<Fill>(turn % 3);
        const Image source = Filled(size.width, size.height, fill, bottomUp, turn);
        ASSERT_EQ("", Compare(source, s, channels)) << Describe(s, channels, source, FillName(fill));
      }
}

TEST(MatrixVariants, MatchThePlainKernelAtTheLimitsOf32BitSums) {
  // Each case with every channel subset, every rectangle and both fills that reach the largest sums.
  struct Case {
    const char* name;
    int32_t cell;  // every cell, except the centre
    int32_t centre;
    int32_t displacement;
  };
  const Case cases[] = {
      // Fast path: the bound sum(|cell|) * 255 + |displacement| is at most INT32_MAX; on white pixels
      // the offset sums reach -INT32_MAX and INT32_MAX.
      {"lowest 16-bit cells", -32768, -32768, 0},
      {"sums down to -INT32_MAX", -32768, -32768, -(INT32_MAX - 25 * 32768 * 255)},
      {"sums up to INT32_MAX", 254, 254, INT32_MAX - 25 * 254 * 255},
      {"254 everywhere, centre empty", 254, 255, -1000},
      {"empty cells, displacement alone", 255, INT32_MAX, -123456},
      {"largest displacement, empty matrix", 300, 255, INT32_MAX},
      // Plain fall-back: a cell beyond 16 bits, sums one beyond the int32 range, the lowest displacement.
      {"cell below 16 bits", 3, -32769, 7},
      {"lowest int32 cell", 1, INT32_MIN, 0},
      {"sums down to INT32_MIN - 1", -32768, -32768, -(INT32_MAX - 25 * 32768 * 255) - 2},
      {"sums up to INT32_MAX + 1", 254, 254, INT32_MAX - 25 * 254 * 255 + 1},
      {"lowest displacement", 255, 1, INT32_MIN},
  };
  struct Picture {
    const char* fill;
    Image image;
  };
  const Picture pictures[] = {{"254/255", Filled(71, 19, kHighBytes, true, 5)},
                              {"random", Filled(41, 13, kRandomFill, false, 6)},
                              {"white", Image(23, 9, 0x00FFFFFFu)}};
  for (const Case& c : cases)
    for (double scale : {1.0, 1.0 / 25, -1.0, 1e-9, kNaN})
      for (const Picture& picture : pictures)
        for (const Rect& r : kRects)
          for (unsigned channels = 1; channels <= kMatrixAll; ++channels) {
            MatrixSettings s = {};
            for (int32_t& cell : s.cells) cell = c.cell;
            s.cells[12] = c.centre;
            s.displacement = c.displacement;
            s.scaleFactor = scale;
            s.minX = r.minX, s.minY = r.minY, s.maxX = r.maxX, s.maxY = r.maxY;
            ASSERT_EQ("", Compare(picture.image, s, channels))
                << c.name << ": " << Describe(s, channels, picture.image, picture.fill);
          }
}

TEST(MatrixVariants, MatchThePlainKernelForSeparableMatrices) {
  // Matrices that are a column a times a row b, around the limit of 16-bit column sums
  // (sum(|a|) * 255 <= 32767) and with cells that break the product.
  struct Case {
    const char* name;
    int32_t a[5], b[5];
    int32_t displacement;
  };
  const Case cases[] = {
      {"box", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, 0},
      {"binomial", {1, 4, 6, 4, 1}, {1, 4, 6, 4, 1}, -5000},
      {"column sums at the 16-bit limit", {127, 1, 0, 0, 0}, {1, -1, 2, -2, 1}, 12},
      {"column sums one past it", {128, 1, 0, 0, 0}, {1, -1, 0, 1, -1}, 12},
      {"zeros first in both", {0, 2, -3, 0, 1}, {0, 0, 5, -7, 0}, 300},
      {"common factor in the first row", {3, 0, -6, 9, 0}, {4, -8, 2, 0, 6}, 0},
      {"a product of 255 or more is empty", {1, 2, 3, 4, 5}, {60, 10, -60, 0, 51}, 0},
      {"one column", {7, -3, 1, 0, 2}, {0, 0, 1, 0, 0}, 100},
  };
  struct Picture {
    Fill fill;
    int32_t width, height;
    bool bottomUp;
  };
  const Picture pictures[] = {{kHighBytes, 70, 21, true}, {kRandomFill, 37, 12, false}};
  for (const Case& c : cases)
    for (double scale : {1.0, 1.0 / 25, -0.01, kNaN})
      for (const Picture& p : pictures)
        for (const Rect& r : kRects)
          for (unsigned channels = 1; channels <= kMatrixAll; ++channels) {
            MatrixSettings s = {};
            for (int j = 0; j < 5; ++j)
              for (int i = 0; i < 5; ++i) s.cells[j * 5 + i] = c.a[j] * c.b[i];
            s.displacement = c.displacement;
            s.scaleFactor = scale;
            s.minX = r.minX, s.minY = r.minY, s.maxX = r.maxX, s.maxY = r.maxY;
            const Image source = Filled(p.width, p.height, p.fill, p.bottomUp, 8 + channels);
            ASSERT_EQ("", Compare(source, s, channels)) << c.name << ": " << Describe(s, channels, source, FillName(p.fill));
          }
}

}  // namespace
