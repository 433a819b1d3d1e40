/*
 * Tests how FilterRect turns four raw edges into a half-open rectangle and how the colour matrix
 * kernel fills that rectangle. RunBoth sends one source and one set of cells to the kernel and to
 * the reference, and the later tests pin single pixels whose values can be worked out by hand. The
 * last part compares the SSE2 and AVX2 variants with the plain C kernel on the grids from
 * VariantGrids, whose order the test depends on because it picks some of them by index.
 */
#include "picture/kernels/matrix3d.h"

#include <gtest/gtest.h>
#include <math.h>

#include "filters_pictures.h"
#include "tests/reference/matrix3d.h"

using filters_test::FirstDifference;
using filters_test::kFill;
using filters_test::Picture;
using filters_test::TestSizes;
using filters_test::Variant;

namespace {

// ---- the rectangle of a filter run ----

TEST(FilterRectTest, Limits) {
  // x1 is exclusive. The left edge is clamped first and the right edge is then compared with the
  // clamped value: for -5 and -2 the left edge becomes 0, -2 is not greater than 0, and the right
  // edge falls back to the width of 100.
  struct Case {
    int minX, maxX, width, x0, x1;
  } cases[] = {
      {0, 0, 100, 0, 100},     // all zero: the whole width
      {10, 20, 100, 10, 20},
      {10, 150, 100, 10, 100},  // beyond the width
      {10, 100, 100, 10, 100},  // equal to the width
      {10, 10, 100, 10, 100},   // not right of the left edge
      {10, 5, 100, 10, 100},
      {-5, 20, 100, 0, 20},     // negative left edge counts as 0
      {-5, -2, 100, 0, 100},    // ... before the right edge is judged
      {-5, 0, 100, 0, 100},
      {120, 0, 100, 100, 100},  // left edge beyond the picture: empty
      {99, 0, 100, 99, 100},
  };
  for (const Case& c : cases) {
    // The same rule on both axes.
    PixelRect r = FilterRect(c.minX, c.minX, c.maxX, c.maxX, c.width, c.width);
    EXPECT_EQ(r.x0, c.x0) << c.minX << ", " << c.maxX;
    EXPECT_EQ(r.x1, c.x1) << c.minX << ", " << c.maxX;
    EXPECT_EQ(r.y0, c.x0);
    EXPECT_EQ(r.y1, c.x1);
  }
}

// ---- colour matrix ----

void RunBoth(const Picture& source, const double cells[25], int minX, int minY, int maxX, int maxY, Picture& out,
             Picture& expected) {
  // Only the kernel gets the clamped rectangle. The reference takes the raw edges and applies the
  // rule itself, so a difference in clamping shows up as differing pixels.
  PixelRect rect = FilterRect(minX, minY, maxX, maxY, source.width(), source.height());
  ColourMatrixRows(source.rows(), cells, rect, out.rows());
  filters_reference::ColourMatrix(source.rows(), cells, minX, minY, maxX, maxY, expected.rows());
}

TEST(ColourMatrixTest, MatchesReferenceOnRandomSettings) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> weight(-1.5, 1.5), offset(-120.0, 120.0);
  // The second pass sets the offset cells to exactly 0, which random draws would practically never
  // produce, so matrices without offsets are compared as well.
  for (bool offsets : {true, false})
    for (auto size : TestSizes()) {
      const int w = size.first, h = size.second;
      // The range runs three past each side, so the draws include negative edges, edges beyond the
      // picture and right edges that are not right of the left one.
      std::uniform_int_distribution<int> edgeX(-3, w + 3), edgeY(-3, h + 3);
      Picture source(w, h, rng() & 1), out(w, h, true), expected(w, h, false);
      source.Randomise(rng);
      double cells[25];
      for (double& c : cells) c = weight(rng);
      for (int c = 0; c < 3; ++c) {
        cells[ColourMatrixCell(3, c)] = offsets ? offset(rng) : 0.0;
        cells[ColourMatrixCell(c, 3)] = offsets ? offset(rng) : 0.0;
      }
      const int minX = edgeX(rng), minY = edgeY(rng), maxX = edgeX(rng), maxY = edgeY(rng);
      RunBoth(source, cells, minX, minY, maxX, maxY, out, expected);
      EXPECT_EQ(FirstDifference(expected, out), "")
          << w << "x" << h << " rect " << minX << "," << minY << "," << maxX << "," << maxY << " offsets " << offsets;
      EXPECT_TRUE(out.SpareUntouched());
    }
}

// Each case sets some cells; the expected colour of a source pixel (10, 100, 200) follows.
TEST(ColourMatrixTest, CellRoles) {
  // With x and y below 3, the cell weighs source channel x into result channel y. Cell (c, 3) is
  // added to result channel c even when all the weights are 0, as the 254.99 case shows.
  struct Cell {
    int x, y;
    double value;
  };
  // Results are cut toward zero and limited to 0..255: blue 200 plus 0.5 gives 200, 255.5 gives
  // 255 and -0.5 gives 0.
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    uint32_t expected;
  } cases[] = {
      {"fresh matrix", {}, Pixel(0, 0, 0)},
      {"identity", {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}, Pixel(10, 100, 200)},
      {"red and blue swapped", {{2, 0, 1}, {1, 1, 1}, {0, 2, 1}}, Pixel(200, 100, 10)},
      {"negative", {{0, 0, -1}, {1, 1, -1}, {2, 2, -1}, {0, 3, 255}, {1, 3, 255}, {2, 3, 255}},
       Pixel(245, 155, 55)},
      {"input offset of red", {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 0, -300}}, Pixel(0, 100, 200)},
      {"output offsets", {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {0, 3, 5}, {1, 3, -7}, {2, 3, 0.5}},
       Pixel(15, 93, 200)},
      {"254.99, 255.5 and -0.5", {{0, 3, 254.99}, {1, 3, 255.5}, {2, 3, -0.5}}, Pixel(254, 255, 0)},
      {"unused cells", {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 77}, {4, 4, 9}, {0, 4, -3}, {4, 1, 50}, {3, 4, 2}},
       Pixel(10, 100, 200)},
  };
  for (const Case& c : cases) {
    double cells[25] = {};
    for (const Cell& cell : c.cells) cells[ColourMatrixCell(cell.x, cell.y)] = cell.value;
    Picture source(3, 2), out(3, 2);
    // The top byte is set in the source but absent from the expected colours, so a kernel that let
    // it through would fail every case.
    source.Fill(Pixel(10, 100, 200) | 0xEE000000u);
    ColourMatrixRows(source.rows(), cells, FilterRect(0, 0, 0, 0, 3, 2), out.rows());
    EXPECT_EQ(out.at(1, 1), c.expected) << c.what;
  }
}

// (0.5 x 41 + 0.3 x 209) + 0.2 x 134 is 109.99999999999999; the other ways of adding give 110.
TEST(ColourMatrixTest, AdditionsFollowTheGivenOrder) {
  // Green has no weights here, so its result is the offset itself, 0 or 1. The two rounds check
  // that the order of additions holds both with all offsets zero and with one in use.
  for (double greenOffset : {0.0, 1.0}) {
    double cells[25] = {};
    cells[ColourMatrixCell(0, 0)] = 0.3;
    cells[ColourMatrixCell(1, 0)] = 0.5;
    cells[ColourMatrixCell(2, 0)] = 0.2;
    cells[ColourMatrixCell(1, 3)] = greenOffset;
    Picture source(1, 1), out(1, 1);
    // Red adds 62.7, 20.5 and 26.8. Truncation turns a rounding error in the last digit into a
    // whole unit, 109 instead of 110, which makes the order visible.
    source.at(0, 0) = Pixel(209, 41, 134);
    ColourMatrixRows(source.rows(), cells, FilterRect(0, 0, 0, 0, 1, 1), out.rows());
    EXPECT_EQ(out.at(0, 0), Pixel(109, static_cast<uint32_t>(greenOffset), 0)) << "green offset " << greenOffset;
  }
}

TEST(ColourMatrixTest, OnlyTheRectangleIsWritten) {
  std::mt19937 rng(22);
  Picture source(100, 6), out(100, 6);
  source.Randomise(rng);
  double cells[25] = {};
  cells[ColourMatrixCell(0, 0)] = cells[ColourMatrixCell(1, 1)] = cells[ColourMatrixCell(2, 2)] = 1.0;
  // Both vertical edges are 0, which selects the full height, so columns 10 to 19 change in all
  // six rows.
  ColourMatrixRows(source.rows(), cells, FilterRect(10, 0, 20, 0, 100, 6), out.rows());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 100; ++x)
      EXPECT_EQ(out.at(x, y), x >= 10 && x < 20 ? source.at(x, y) & 0xFFFFFFu : kFill) << x << ", " << y;
}

// ---- fast variants ----

typedef void (*MatrixFunction)(const PixelRows&, const double*, const PixelRect&, const PixelRows&);

struct Grid {
  const char* what;
  double cells[25];
};

// The order of the grids matters to VariantsMatchThePlainKernel: index 1 must be the random grid
// with offsets and index 2 the grid with sums next to an integer. Append new grids at the end.
std::vector<Grid> VariantGrids(std::mt19937& rng) {
  std::vector<Grid> grids;
  std::uniform_real_distribution<double> weight(-1.5, 1.5), offset(-120.0, 120.0);
  for (bool offsets : {false, true}) {
    Grid g = {offsets ? "random with offsets" : "random", {}};
    for (double& c : g.cells) c = weight(rng);
    for (int c = 0; c < 3; ++c) {
      g.cells[ColourMatrixCell(3, c)] = offsets ? offset(rng) : 0.0;
      g.cells[ColourMatrixCell(c, 3)] = offsets ? offset(rng) : 0.0;
    }
    grids.push_back(g);
  }
  Grid order = {"sums next to an integer", {}};
  order.cells[ColourMatrixCell(0, 0)] = 0.3;
  order.cells[ColourMatrixCell(1, 0)] = 0.5;
  order.cells[ColourMatrixCell(2, 0)] = 0.2;
  order.cells[ColourMatrixCell(1, 1)] = 1.0;
  // Negative zero equals 0 but has its sign bit set, so a test for zero by value and one by bits
  // would disagree on this offset.
  order.cells[ColourMatrixCell(2, 3)] = -0.0;
  grids.push_back(order);
  // Red is NaN for any input, and green adds infinity times green to minus infinity times blue,
  // which is NaN too. The variants must turn such sums into the same bytes as the plain kernel.
  Grid odd = {"NaN, infinities and huge values", {}};
  odd.cells[ColourMatrixCell(0, 0)] = NAN;
  odd.cells[ColourMatrixCell(1, 1)] = INFINITY;
  odd.cells[ColourMatrixCell(2, 1)] = -INFINITY;
  odd.cells[ColourMatrixCell(2, 2)] = -1e300;
  odd.cells[ColourMatrixCell(3, 2)] = 1e300;
  grids.push_back(odd);
  return grids;
}

TEST(ColourMatrixTest, VariantsMatchThePlainKernel) {
  const Variant<MatrixFunction> variants[] = {
      {"SSE2", ColourMatrixRows_SSE2, true},
      {"AVX2", ColourMatrixRows_AVX2, filters_test::ProcessorHasAvx2()},
  };
  std::mt19937 rng(23);
  const std::vector<Grid> grids = VariantGrids(rng);
  for (const auto& variant : variants) {
    // Calling a variant the processor lacks would stop the whole test program with an illegal
    // instruction.
    if (!variant.supported) continue;
    filters_test::ForVariantRects(rng, [&](const Picture& source, const PixelRect& rect, bool large,
                                           const std::string& what) {
      for (const Grid& g : grids) {
        // Large rectangles run with the random offset grid only, which keeps the test short. The
        // check compares addresses, so g has to stay a reference into grids; a copy would never
        // match.
        if (large && &g != &grids[1]) continue;
        const std::string d = filters_test::CompareOnBothFills(
            source.width(), source.height(),
            [&](const PixelRows& t) { ColourMatrixRows_C(source.rows(), g.cells, rect, t); },
            [&](const PixelRows& t) { variant.function(source.rows(), g.cells, rect, t); });
        // A failed assertion leaves only this lambda, so the remaining rectangles are still tried.
        ASSERT_EQ(d, "") << variant.name << " " << what << " " << g.what;
      }
    });
    // (0.5 x 41 + 0.3 x 209) + 0.2 x 134 = 109.99999999999999 at every position of a vector.
    Picture source(16, 2);
    // With one colour everywhere, each vector lane has to reproduce the rounding that gives 109,
    // not just the lane a single pixel would land in.
    source.Fill(Pixel(209, 41, 134));
    const PixelRect whole = {0, 0, 16, 2};
    EXPECT_EQ(filters_test::CompareOnBothFills(
                  16, 2, [&](const PixelRows& t) { ColourMatrixRows_C(source.rows(), grids[2].cells, whole, t); },
                  [&](const PixelRows& t) { variant.function(source.rows(), grids[2].cells, whole, t); }),
              "")
        << variant.name;
  }
}

}  // namespace
