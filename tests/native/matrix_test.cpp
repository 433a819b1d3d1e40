// The matrix filter kernel against its transcription, and the documented behaviour.
#include "picture/kernels/matrix.h"

#include <gtest/gtest.h>

#include "tests/reference/matrix.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using geometry_reference::Matrix;
using geometry_reference::RandomImage;

// Both images start with this value. Its top byte is not zero while filtered pixels have a zero
// top byte, so an untouched pixel cannot be mistaken for a written one.
const uint32_t kUnwritten = 0xA5C3E10Fu;

// The reference indexes its cells by column and then row, while the kernel takes a flat array row
// by row: cell[2][1] goes to index 1 * 5 + 2 = 7. Mixing the two up would transpose the matrix.
MatrixSettings ToSettings(const Matrix& m) {
  MatrixSettings s = {};
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) s.cells[y * 5 + x] = m.cell[x][y];
  s.displacement = m.displacement;
  s.scaleFactor = m.scaleFactor;
  s.minX = m.minX, s.minY = m.minY, s.maxX = m.maxX, s.maxY = m.maxY;
  return s;
}

Image Filtered(Image& source, const Matrix& m, unsigned channels) {
  Image target(source.width, source.height, kUnwritten);
  MatrixFilter(source.rows(), target.rows(), ToSettings(m), channels);
  return target;
}

// Starts from the same fill as Filtered, so the comparison also covers the pixels that neither
// side may write. The channel mask is split into one argument per channel for the reference.
Image Expected(Image& source, const Matrix& m, unsigned channels) {
  Image expected(source.width, source.height, kUnwritten);
  geometry_reference::MatrixFilter(source.rows(), expected, m, channels & kMatrixRed, channels & kMatrixGreen,
                                   channels & kMatrixBlue);
  return expected;
}

TEST(MatrixFilter, MatchesReferenceForMatricesRectanglesAndChannels) {
  struct Size {
    int32_t width, height;
  };
  // The first three sizes have no pixel with two neighbours on every side, so nothing may be
  // written. 5x5 has exactly one such pixel, (2, 2).
  const Size sizes[] = {{1, 1}, {2, 3}, {4, 4}, {5, 5}, {7, 5}, {37, 29}};
  struct Rect {
    int32_t minX, minY, maxX, maxY;
  };
  // The last rectangle uses the extreme integers: adding the two-pixel margin to a left edge of
  // INT32_MAX before clamping it would overflow.
  const Rect rects[] = {{0, 0, 0, 0}, {1, 2, 30, 20}, {3, 1, 2, 0}, {-4, -7, 6, 5}, {2, 2, 1000, 1000},
                        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}};
  geometry_reference::Random random(3);
  for (const Size& size : sizes)
    for (const Rect& rect : rects)
      for (int kind = 0; kind < 4; ++kind) {
        Matrix m;
        for (int x = 0; x < 5; ++x)
          for (int y = 0; y < 5; ++y) {
            // The remainder keeps the sign of r, so kind 1 gives weights from -11 to 5. Kind 2
            // gives 250 to 257, on both sides of the value 255 at which a cell drops out.
            const int32_t r = static_cast<int32_t>(random.Next());
            // Small weights, cells of 255 and more, and huge weights of both signs.
            m.cell[x][y] = kind == 0 ? 0 : kind == 1 ? r % 9 - 3 : kind == 2 ? 250 + (r & 7) : r;
          }
        const double factors[] = {1.0, 0.5, -0.3, 1.0 / 25, 2.5};
        m.scaleFactor = factors[(random.Next() >> 3) % 5];
        m.displacement = kind == 3 ? static_cast<int32_t>(random.Next()) : static_cast<int32_t>(random.Next() % 200) - 100;
        m.minX = rect.minX, m.minY = rect.minY, m.maxX = rect.maxX, m.maxY = rect.maxY;
        Image source = RandomImage(size.width, size.height, random.Next());
        for (unsigned channels = 1; channels <= kMatrixAll; ++channels)
          EXPECT_EQ("", FirstMismatch(Expected(source, m, channels), Filtered(source, m, channels)))
              << size.width << "x" << size.height << " rect (" << rect.minX << ", " << rect.minY << ", "
              << rect.maxX << ", " << rect.maxY << ") kind " << kind << " scale " << m.scaleFactor
              << " channels " << channels;
      }
}

TEST(MatrixFilter, DefaultsBlackenTheInteriorAndKeepTheFrame) {
  Image source = RandomImage(9, 7, 1);
  Image target = Filtered(source, Matrix(), kMatrixAll);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      // The 5x5 window reaches two pixels each way, so in a 9x7 image only columns 2 to 6 and rows
      // 2 to 4 are written.
      const bool interior = x >= 2 && x <= 6 && y >= 2 && y <= 4;
      EXPECT_EQ(interior ? 0u : kUnwritten, target.At(x, y)) << x << "," << y;
    }
}

TEST(MatrixFilter, SingleCellsCopyOrShiftOrDropOut) {
  Image source = RandomImage(11, 9, 2);
  Matrix centre;
  centre.cell[2][2] = 1;
  Image copy = Filtered(source, centre, kMatrixAll);
  Matrix corner;
  // Cell (0, 0) weighs the pixel two columns left and two rows up, so the picture moves right and
  // down by two.
  corner.cell[0][0] = 1;
  Image shifted = Filtered(source, corner, kMatrixAll);
  Matrix empty;
  // A cell of 255 adds nothing to the sum. Only the displacement of 77 is left, which is 0x4D in
  // each channel whatever the source holds.
  empty.cell[2][2] = 255;
  empty.displacement = 77;
  Image flat = Filtered(source, empty, kMatrixAll);
  for (int y = 2; y < 7; ++y)
    for (int x = 2; x < 9; ++x) {
      EXPECT_EQ(source.At(x, y) & 0xFFFFFF, copy.At(x, y));
      EXPECT_EQ(source.At(x - 2, y - 2) & 0xFFFFFF, shifted.At(x, y));
      EXPECT_EQ(0x4D4D4Du, flat.At(x, y));
    }
}

TEST(MatrixFilter, ScalesTheOffsetSumTowardZero) {
  struct Case {
    int32_t displacement;
    uint32_t byte;
  };
  // The displacement is added before scaling: 3 * 0.5 = 1.5 is cut to 1, 511 * 0.5 = 255.5 to 255,
  // and -1.5 ends at 0.
  const Case cases[] = {{3, 1}, {-3, 0}, {511, 255}, {100, 50}};
  Image source(5, 5, 0x00808080);
  for (const Case& c : cases) {
    Matrix m;  // zero matrix: the sum is the displacement alone
    m.displacement = c.displacement;
    m.scaleFactor = 0.5;
    EXPECT_EQ(Pixel(c.byte, c.byte, c.byte), Filtered(source, m, kMatrixAll).At(2, 2)) << c.displacement;
  }
}

TEST(MatrixFilter, SelectedChannelsOnlyOthersZero) {
  Image source = RandomImage(6, 6, 4);
  Matrix m;
  m.cell[2][2] = 1;
  // Indexed by the channel bits: 1, 2 and 4 select the lowest, middle and third byte, so 5 gives
  // 0xFF00FF. Channels left out are written as 0 and do not keep the old target value.
  const uint32_t masks[] = {0, 0xFF, 0xFF00, 0xFFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  for (unsigned channels = 1; channels <= kMatrixAll; ++channels) {
    Image target = Filtered(source, m, channels);
    EXPECT_EQ(source.At(3, 3) & masks[channels], target.At(3, 3)) << channels;
  }
}

TEST(MatrixFilter, RectangleLimits) {
  MatrixSettings s = {};
  s.minX = 10, s.maxX = 20;
  // Each limit moves inwards by the two-pixel reach of the window: 10 becomes 12 and the exclusive
  // 20 becomes 18. The vertical edges are both 0, so the full height of 50 gives 2 and 48.
  MatrixArea a = MatrixFilterArea(s, 100, 50);
  EXPECT_EQ(12, a.x0);
  EXPECT_EQ(18, a.x1);  // columns 12 .. 17
  EXPECT_EQ(2, a.y0);
  EXPECT_EQ(48, a.y1);
  s.maxX = 150;
  EXPECT_EQ(98, MatrixFilterArea(s, 100, 50).x1);
  // A right edge equal to the left one counts as unset, so the width of 100 less 2 applies again.
  s.maxX = 10;
  EXPECT_EQ(98, MatrixFilterArea(s, 100, 50).x1);
  // Negative edges count as 0, so nothing left of column 0 or above row 0 is read.
  s.minX = -5, s.minY = -1, s.maxX = 0, s.maxY = 0;
  a = MatrixFilterArea(s, 100, 50);
  EXPECT_EQ(2, a.x0);
  EXPECT_EQ(2, a.y0);
}

TEST(MatrixFilter, LargeNegativeCellsDoNotWrap) {
  // -16843010 * 255 wraps a 32-bit sum to 2; the true sum is far below 0.
  Image source(5, 5, 0x00FFFFFF);
  Matrix m;
  m.cell[2][2] = -16843010;
  // The cell times 255 is -4294967550, beyond the 32-bit range, and each channel still has to end
  // at 0.
  EXPECT_EQ(0u, Filtered(source, m, kMatrixAll).At(2, 2));
}

}  // namespace
