/*
 * Mixes the colour channels of each pixel in a rectangle with plain double arithmetic, and picks
 * the variant that does so. ColourMatrixRows forwards to a function chosen once, on its first
 * call. The plain one lets ColourMixOf unpack the grid, then enters Run with the offset steps
 * compiled in or left out.
 */
#include "matrix3d.h"

#include "cpu.h"

ColourMix ColourMixOf(const double cells[kColourMatrixCells]) {
  ColourMix m;
  m.offsets = false;
  for (int c = 0; c < 3; ++c) {
    // Inputs run across the grid and outputs down it, so cells[5] weights red in the green result.
    // Input offsets come from cells 3, 8 and 13, output offsets from 15, 16 and 17.
    for (int in = 0; in < 3; ++in) m.weight[c][in] = cells[ColourMatrixCell(in, c)];
    m.inOffset[c] = cells[ColourMatrixCell(3, c)];
    m.outOffset[c] = cells[ColourMatrixCell(c, 3)];
    m.offsets = m.offsets || m.inOffset[c] != 0.0 || m.outOffset[c] != 0.0;
  }
  return m;
}

namespace {
inline double Channel(const ColourMix& m, int c, double r, double g, double b) {
  // Green and red are added first, then blue. Double addition rounds at each step, so another
  // order could change the last bits and break the match with the vector variants.
  return (m.weight[c][1] * g + m.weight[c][0] * r) + m.weight[c][2] * b;
}

template <bool kOffsets>
void Run(const PixelRows& source, const ColourMix& m, const PixelRect& rect, const PixelRows& target) {
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      const uint32_t p = s[x];
      double r = Red(p), g = Green(p), b = Blue(p);
      if (kOffsets) {
        r = r + m.inOffset[0];
        g = g + m.inOffset[1];
        b = b + m.inOffset[2];
      }
      double out[3];
      for (int c = 0; c < 3; ++c) {
        out[c] = Channel(m, c, r, g, b);
        if (kOffsets) out[c] = out[c] + m.outOffset[c];
      }
      t[x] = Pixel(ByteFromDouble(out[0]), ByteFromDouble(out[1]), ByteFromDouble(out[2]));
    }
  }
}
}  // namespace

void ColourMatrixRows_C(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                        const PixelRows& target) {
  const ColourMix m = ColourMixOf(cells);
  if (m.offsets)
    Run<true>(source, m, rect, target);
  else
    Run<false>(source, m, rect, target);
}

namespace {
typedef void (*MatrixFunction)(const PixelRows&, const double*, const PixelRect&, const PixelRows&);

MatrixFunction ChooseMatrix() {
  const CpuFeatures& f = KernelFeatures();
  if (f.avx2) return ColourMatrixRows_AVX2;
  if (f.sse2) return ColourMatrixRows_SSE2;
  return ColourMatrixRows_C;
}
}  // namespace

void ColourMatrixRows(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                      const PixelRows& target) {
  static const MatrixFunction chosen = ChooseMatrix();
  chosen(source, cells, rect, target);
}
