#include "picture/kernels/lut3d.h"

#include <gtest/gtest.h>
#include <math.h>

#include "filters_pictures.h"
#include "tests/reference/lut3d.h"

using filters_test::FirstDifference;
using filters_test::kFill;
using filters_test::Picture;
using filters_test::TestSizes;
using filters_test::Variant;

namespace {

std::vector<double> RandomTable(std::mt19937& rng) {
  std::uniform_real_distribution<double> entry(-20.0, 300.0);
  std::vector<double> table(kLutEntries);
  for (double& e : table) e = entry(rng);
  return table;
}

TEST(Lut3DTest, MatchesReferenceOnRandomTables) {
  std::mt19937 rng(31);
  for (auto size : TestSizes()) {
    const int w = size.first, h = size.second;
    std::uniform_int_distribution<int> edgeX(-3, w + 3), edgeY(-3, h + 3);
    Picture source(w, h, rng() & 1), out(w, h, false), expected(w, h, true);
    source.Randomise(rng);
    const std::vector<double> table = RandomTable(rng);
    const int minX = edgeX(rng), minY = edgeY(rng), maxX = edgeX(rng), maxY = edgeY(rng);
    Lut3DRows(source.rows(), table.data(), FilterRect(minX, minY, maxX, maxY, w, h), out.rows());
    filters_reference::Lut3D(source.rows(), table.data(), minX, minY, maxX, maxY, expected.rows());
    EXPECT_EQ(FirstDifference(expected, out), "")
        << w << "x" << h << " rect " << minX << "," << minY << "," << maxX << "," << maxY;
    EXPECT_TRUE(out.SpareUntouched());
  }
}

// Every ordering of the three fractions, ties included, against the table of cases.
TEST(Lut3DTest, EveryTetrahedronAndTie) {
  std::mt19937 rng(32);
  const std::vector<double> table = RandomTable(rng);
  const int fractions[] = {0, 3, 8, 16};
  Picture source(64, 4), out(64, 4), expected(64, 4);
  int i = 0;
  for (int fr : fractions)
    for (int fg : fractions)
      for (int fb : fractions) {
        const int x = i % 64, y = i / 64;
        source.at(x, y) = Pixel(17 * (i % 15) + fr, 17 * ((i / 3) % 15) + fg, 17 * ((i / 5) % 15) + fb);
        ++i;
      }
  Lut3DRows(source.rows(), table.data(), FilterRect(0, 0, 0, 0, 64, 4), out.rows());
  filters_reference::Lut3D(source.rows(), table.data(), 0, 0, 0, 0, expected.rows());
  EXPECT_EQ(FirstDifference(expected, out), "");
}

// Where fractions tie, neighbouring tetrahedra give the same value from finite entries, so the corners
// that the chosen row of the table of cases does not use hold NaN: reading any of them would show.
TEST(Lut3DTest, TiesPickTheTabledTetrahedron) {
  enum { k000, k100, k010, k001, k110, k101, k011, k111 };
  struct Case {
    int fr, fg, fb;  // R, G, B mod 17
    std::vector<int> corners;
  } cases[] = {
      {5, 5, 5, {k000, k010, k110, k111}},   // all equal: the last row
      {0, 0, 0, {k000, k010, k110, k111}},   // a lattice point
      {9, 4, 4, {k000, k100, k101, k111}},   // fr > fg = fb
      {9, 4, 9, {k000, k001, k101, k111}},   // fr = fb > fg
      {9, 9, 4, {k000, k010, k110, k111}},   // fr = fg > fb
      {4, 4, 9, {k000, k001, k011, k111}},   // fr = fg < fb
      {4, 9, 9, {k000, k010, k011, k111}},   // fg = fb > fr
      {4, 9, 4, {k000, k010, k110, k111}},   // fr = fb < fg
  };
  for (const Case& c : cases) {
    const int r0 = 3, g0 = 7, b0 = 11;
    const int offsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    std::vector<double> table(kLutEntries, 0.0);
    for (int corner = 0; corner < 8; ++corner) {
      bool used = false;
      for (int u : c.corners) used = used || u == corner;
      for (int x = 0; x < 3; ++x)
        table[LutEntry(r0 + offsets[corner][0], g0 + offsets[corner][1], b0 + offsets[corner][2], x)] =
            used ? 170.0 : NAN;
    }
    Picture source(1, 1), out(1, 1);
    source.at(0, 0) = Pixel(17 * r0 + c.fr, 17 * g0 + c.fg, 17 * b0 + c.fb);
    Lut3DRows(source.rows(), table.data(), FilterRect(0, 0, 0, 0, 1, 1), out.rows());
    // The four weights sum to 1 up to rounding.
    EXPECT_GE(Red(out.at(0, 0)), 169u) << c.fr << ", " << c.fg << ", " << c.fb;
    EXPECT_LE(Red(out.at(0, 0)), 170u) << c.fr << ", " << c.fg << ", " << c.fb;
  }
}

TEST(Lut3DTest, LatticePointsReadOneEntry) {
  std::vector<double> table(kLutEntries, 0.0);
  table[LutEntry(2, 5, 15, 0)] = 300.0;  // dominates: 255
  table[LutEntry(2, 5, 15, 1)] = -5.0;   // 0
  table[LutEntry(2, 5, 15, 2)] = 12.9;   // truncated: 12
  Picture source(2, 1), out(2, 1);
  source.at(0, 0) = Pixel(34, 85, 255) | 0xFF000000u;
  source.at(1, 0) = Pixel(35, 85, 255);  // next to it: the entry weighs 16/17, the others are 0
  Lut3DRows(source.rows(), table.data(), FilterRect(0, 0, 0, 0, 2, 1), out.rows());
  EXPECT_EQ(out.at(0, 0), Pixel(255, 0, 12));
  EXPECT_EQ(out.at(1, 0), Pixel(255, 0, 12));  // 282.4, -4.7 and 12.1
}

// Inputs of 255 stay on point 15: entries with index 16 or 17 never take part.
TEST(Lut3DTest, UnusedLatticePointsAreNeverRead) {
  std::vector<double> table(kLutEntries, 0.0);
  for (int r = 0; r < kLutPoints; ++r)
    for (int g = 0; g < kLutPoints; ++g)
      for (int b = 0; b < kLutPoints; ++b)
        for (int x = 0; x < 3; ++x)
          table[LutEntry(r, g, b, x)] = (r > 15 || g > 15 || b > 15) ? NAN : 100.0 + x;
  Picture source(256, 3), out(256, 3);
  for (int v = 0; v < 256; ++v) {
    source.at(v, 0) = Pixel(v, 255, 255);
    source.at(v, 1) = Pixel(255, v, 254);
    source.at(v, 2) = Pixel(253, 255, v);
  }
  Lut3DRows(source.rows(), table.data(), FilterRect(0, 0, 0, 0, 256, 3), out.rows());
  for (int y = 0; y < 3; ++y)
    for (int v = 0; v < 256; ++v) {
      // Every weight set sums to 1, so a constant table may lose at most a unit to rounding.
      const uint32_t p = out.at(v, y);
      const uint32_t channels[3] = {Red(p), Green(p), Blue(p)};
      for (uint32_t x = 0; x < 3; ++x) {
        EXPECT_GE(channels[x], 99 + x) << v << ", " << y;
        EXPECT_LE(channels[x], 100 + x) << v << ", " << y;
      }
    }
}

TEST(Lut3DTest, FreshTableGivesBlackInsideTheRectangle) {
  std::mt19937 rng(33);
  std::vector<double> table(kLutEntries, 0.0);
  Picture source(100, 3), out(100, 3);
  source.Randomise(rng);
  Lut3DRows(source.rows(), table.data(), FilterRect(10, 0, 20, 0, 100, 3), out.rows());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 100; ++x) EXPECT_EQ(out.at(x, y), x >= 10 && x < 20 ? 0u : kFill) << x << ", " << y;
}

// ---- fast variants ----

typedef void (*LutFunction)(const PixelRows&, const double*, const PixelRect&, const PixelRows&);

std::vector<Variant<LutFunction>> LutVariants() {
  return {{"SSE2", Lut3DRows_SSE2, true},
          {"AVX2", Lut3DRows_AVX2, filters_test::ProcessorHasAvx2()},
          {"AVX-512", Lut3DRows_AVX512, variants_test::ProcessorHasAvx512()}};
}

// A random table with one entry in eight an infinity or NaN: where a tie lets the variants pick a corner
// the table of cases does not, its zero weight times such an entry shows.
std::vector<double> TableWithNonFinites(std::mt19937& rng) {
  std::vector<double> table = RandomTable(rng);
  const double odd[] = {INFINITY, -INFINITY, NAN};
  for (double& e : table)
    if (rng() % 8 == 0) e = odd[rng() % 3];
  return table;
}

TEST(Lut3DTest, VariantsMatchThePlainKernel) {
  std::mt19937 rng(34);
  const std::vector<double> tables[] = {RandomTable(rng), TableWithNonFinites(rng)};
  for (const auto& variant : LutVariants()) {
    if (!variant.supported) continue;
    filters_test::ForVariantRects(rng, [&](const Picture& source, const PixelRect& rect, bool,
                                           const std::string& what) {
      for (int t = 0; t < 2; ++t) {
        const std::string d = filters_test::CompareOnBothFills(
            source.width(), source.height(),
            [&](const PixelRows& out) { Lut3DRows_C(source.rows(), tables[t].data(), rect, out); },
            [&](const PixelRows& out) { variant.function(source.rows(), tables[t].data(), rect, out); });
        ASSERT_EQ(d, "") << variant.name << " " << what << (t ? " table with non-finite entries" : "");
      }
    });
  }
}

// A picture with every combination of the three remainders, on random lattice cells: sixteen bands of
// 17 rows, each with fresh cells, large enough for the variants' large-rectangle path too.
const int kRemainderWidth = 289, kRemainderHeight = 17 * 16;

Picture RemainderPicture(std::mt19937& rng) {
  Picture source(kRemainderWidth, kRemainderHeight);
  for (int y = 0; y < kRemainderHeight; ++y)
    for (int g = 0; g < 17; ++g)
      for (int b = 0; b < 17; ++b) {
        const int r = y % 17;
        auto byte = [&](int remainder) { return 17 * static_cast<int>(rng() % (remainder ? 15 : 16)) + remainder; };
        source.at(g * 17 + b, y) = Pixel(byte(r), byte(g), byte(b)) | (rng() & 0xFF000000u);
      }
  return source;
}

// Every tetrahedron and every tie, with tables holding non-finite entries.
TEST(Lut3DTest, VariantsOnEveryRemainderCombination) {
  std::mt19937 rng(35);
  const Picture source = RemainderPicture(rng);
  const PixelRect whole = {0, 0, kRemainderWidth, kRemainderHeight};
  for (const auto& variant : LutVariants()) {
    if (!variant.supported) continue;
    for (int t = 0; t < 4; ++t) {
      const std::vector<double> table = TableWithNonFinites(rng);
      EXPECT_EQ(filters_test::CompareOnBothFills(
                    kRemainderWidth, kRemainderHeight,
                    [&](const PixelRows& out) { Lut3DRows_C(source.rows(), table.data(), whole, out); },
                    [&](const PixelRows& out) { variant.function(source.rows(), table.data(), whole, out); }),
                "")
          << variant.name << " table " << t;
    }
  }
}

// Finite tables whose sums reach far past the byte range, on a large rectangle: the variants may leave
// out the limiting to 255 only while no sum can leave the range of a 32-bit truncation; and the lattice
// points 16 and 17, which hold NaN here, are never read, not even when the table is copied.
TEST(Lut3DTest, VariantsOnLargeFiniteEntries) {
  std::mt19937 rng(36);
  const Picture source = RemainderPicture(rng);
  const PixelRect whole = {0, 0, kRemainderWidth, kRemainderHeight};
  struct Case {
    const char* what;
    double low, high;   // entries uniform in [low, high] ...
    bool signedBounds;  // ... or, if set, each entry low or high at random
    bool unusedNan;     // entries of points 16 and 17 NaN
  } cases[] = {
      {"entries at +-2^30", -1073741824.0, 1073741824.0, true, false},
      {"entries up to +-2^32", -4294967296.0, 4294967296.0, false, false},
      {"entries at +-2^31", -2147483648.0, 2147483648.0, true, false},
      {"entries of 1e300", -1e300, 1e300, true, false},
      {"unused points NaN", -20.0, 300.0, false, true},
  };
  for (const Case& c : cases) {
    std::vector<double> table(kLutEntries);
    std::uniform_real_distribution<double> entry(c.low, c.high);
    for (int r = 0; r < kLutPoints; ++r)
      for (int g = 0; g < kLutPoints; ++g)
        for (int b = 0; b < kLutPoints; ++b)
          for (int x = 0; x < 3; ++x) {
            double& e = table[LutEntry(r, g, b, x)];
            e = c.signedBounds ? (rng() & 1 ? c.high : c.low) : entry(rng);
            if (c.unusedNan && (r > kLutLastUsedPoint || g > kLutLastUsedPoint || b > kLutLastUsedPoint)) e = NAN;
          }
    for (const auto& variant : LutVariants()) {
      if (!variant.supported) continue;
      EXPECT_EQ(filters_test::CompareOnBothFills(
                    kRemainderWidth, kRemainderHeight,
                    [&](const PixelRows& out) { Lut3DRows_C(source.rows(), table.data(), whole, out); },
                    [&](const PixelRows& out) { variant.function(source.rows(), table.data(), whole, out); }),
                "")
          << variant.name << " " << c.what;
    }
  }
}

}  // namespace
