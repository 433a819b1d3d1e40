#include "matrix3d.h"

namespace {
// The fifteen cells a run uses, copied out of the grid once.
struct Mix {
  double weight[3][3];  // weight[out][in]
  double inOffset[3];
  double outOffset[3];
};

Mix MixOf(const double cells[kColourMatrixCells]) {
  Mix m;
  for (int c = 0; c < 3; ++c) {
    for (int in = 0; in < 3; ++in) m.weight[c][in] = cells[ColourMatrixCell(in, c)];
    m.inOffset[c] = cells[ColourMatrixCell(3, c)];
    m.outOffset[c] = cells[ColourMatrixCell(c, 3)];
  }
  return m;
}

inline double Channel(const Mix& m, int c, double r, double g, double b) {
  return (m.weight[c][1] * g + m.weight[c][0] * r) + m.weight[c][2] * b;
}

// Adding an offset of exactly 0.0 changes no result, so all-zero offsets skip the additions.
template <bool kOffsets>
void Run(const PixelRows& source, const Mix& m, const PixelRect& rect, const PixelRows& target) {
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

void ColourMatrixRows(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                      const PixelRows& target) {
  const Mix m = MixOf(cells);
  bool offsets = false;
  for (int c = 0; c < 3; ++c) offsets = offsets || m.inOffset[c] != 0.0 || m.outOffset[c] != 0.0;
  if (offsets)
    Run<true>(source, m, rect, target);
  else
    Run<false>(source, m, rect, target);
}
