// Plain transcription of the lookup-table run with tetrahedral interpolation:
// entry (r, g, b, x) is table[((r * 18 + g) * 18 + b) * 3 + x].
#pragma once
#include <stdint.h>

#include "filter_limits.h"
#include "matrix3d.h"
#include "picture/rows.h"

namespace filters_reference {

// Pixels outside the rectangle are left as they are in target.
inline void Lut3D(const PixelRows& source, const double* table, int minX, int minY, int maxX, int maxY,
                  const PixelRows& target) {
  // The limits come from the size of source alone, so target has to cover the same rectangle.
  Limits l = FilterLimits(minX, minY, maxX, maxY, source.width, source.height);
  for (int y = l.minY; y < l.yl; ++y) {
    for (int x = l.minX; x < l.xl; ++x) {
      uint32_t p = source.At(x, y);
      int R = Red(p), G = Green(p), B = Blue(p);
      // The table is sampled at 16 levels per channel, 17 apart, since 15 * 17 = 255. R = 200
      // gives r0 = 11 and fr = 13/17.
      int r0 = R / 17, g0 = G / 17, b0 = B / 17;
      double fr = (R % 17) / 17.0, fg = (G % 17) / 17.0, fb = (B % 17) / 17.0;
      // Level 15 is reached only by the value 255, whose fraction is 0. The clamp keeps its upper
      // neighbour from reading index 16.
      int r1 = r0 + 1 > 15 ? 15 : r0 + 1;
      int g1 = g0 + 1 > 15 ? 15 : g0 + 1;
      int b1 = b0 + 1 > 15 ? 15 : b0 + 1;
      uint32_t out[3];
      for (int c = 0; c < 3; ++c) {
        // The stride is 18 although indices stop at 15, so the highest entry read is 15437.
        auto C = [&](int r, int g, int b) { return table[((r * 18 + g) * 18 + b) * 3 + c]; };
        double C000 = C(r0, g0, b0), C100 = C(r1, g0, b0), C010 = C(r0, g1, b0), C001 = C(r0, g0, b1);
        double C110 = C(r1, g1, b0), C101 = C(r1, g0, b1), C011 = C(r0, g1, b1), C111 = C(r1, g1, b1);
        double v;
        // The order of the fractions picks one of six tetrahedra: from C000 to C111, stepping
        // first along the axis with the largest fraction. Fractions 12/17, 8/17, 3/17 give weights
        // 5/17, 4/17, 5/17, 3/17, which sum to 1. On ties the corner that differs has weight 0.
        if (fr > fg && fg > fb)
          v = (1 - fr) * C000 + (fr - fg) * C100 + (fg - fb) * C110 + fb * C111;
        else if (fr > fg && !(fg > fb) && fr > fb)
          v = (1 - fr) * C000 + (fr - fb) * C100 + (fb - fg) * C101 + fg * C111;
        else if (fr > fg && !(fg > fb) && !(fr > fb))
          v = (1 - fb) * C000 + (fb - fr) * C001 + (fr - fg) * C101 + fg * C111;
        else if (!(fr > fg) && fb > fg)
          v = (1 - fb) * C000 + (fb - fg) * C001 + (fg - fr) * C011 + fr * C111;
        else if (!(fr > fg) && !(fb > fg) && fb > fr)
          v = (1 - fg) * C000 + (fg - fb) * C010 + (fb - fr) * C011 + fr * C111;
        else
          v = (1 - fg) * C000 + (fg - fr) * C010 + (fr - fb) * C110 + fb * C111;
        // ColourByte cuts the fraction off instead of rounding: 127.9 becomes 127.
        out[c] = ColourByte(v);
      }
      target.At(x, y) = Pixel(out[0], out[1], out[2]);
    }
  }
}

}  // namespace filters_reference
