// Plain transcription of the colour matrix run: cell (x, y) is cells[y * 5 + x].
#pragma once
#include <math.h>
#include <stdint.h>

#include "filter_limits.h"
#include "picture/rows.h"

namespace filters_reference {

inline uint32_t ColourByte(double v) {
  if (v < 0.0) return 0;
  if (v > 255.0) return 255;
  if (isnan(v)) return 0;
  return static_cast<uint32_t>(trunc(v));
}

// Pixels outside the rectangle are left as they are in target.
inline void ColourMatrix(const PixelRows& source, const double cells[25], int minX, int minY, int maxX, int maxY,
                         const PixelRows& target) {
  Limits l = FilterLimits(minX, minY, maxX, maxY, source.width, source.height);
  auto cell = [&](int x, int y) { return cells[y * 5 + x]; };
  for (int y = l.minY; y < l.yl; ++y) {
    for (int x = l.minX; x < l.xl; ++x) {
      uint32_t p = source.At(x, y);
      double R = static_cast<double>(Red(p)) + cell(3, 0);
      double G = static_cast<double>(Green(p)) + cell(3, 1);
      double B = static_cast<double>(Blue(p)) + cell(3, 2);
      uint32_t out[3];
      for (int c = 0; c < 3; ++c) {
        double v = ((cell(1, c) * G + cell(0, c) * R) + cell(2, c) * B) + cell(c, 3);
        out[c] = ColourByte(v);
      }
      target.At(x, y) = Pixel(out[0], out[1], out[2]);
    }
  }
}

}  // namespace filters_reference
