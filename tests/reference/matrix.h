// Plain transcription of the 5 x 5 matrix filter.
#pragma once
#include <stdint.h>

#include "adjust.h"
#include "geometry_image.h"

namespace geometry_reference {

struct Matrix {
  int32_t cell[5][5] = {};  // cell[x][y]
  int32_t displacement = 0;
  double scaleFactor = 1.0;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Writes the filtered pixels into T (the new picture, of S's size); red, green, blue select channels.
// Negative MinX or MinY count as 0; sums are 64-bit.
inline void MatrixFilter(const PixelRows& S, Image& T, const Matrix& m, bool red = true, bool green = true,
                         bool blue = true) {
  const int32_t W = S.width, H = S.height;
  int64_t minX = m.minX < 0 ? 0 : m.minX, minY = m.minY < 0 ? 0 : m.minY;
  int64_t XL = (minX < m.maxX && m.maxX < W) ? m.maxX : W;
  int64_t YL = (minY < m.maxY && m.maxY < H) ? m.maxY : H;
  const bool run[3] = {blue, green, red};
  for (int64_t y = minY + 2; y < YL - 2; ++y)
    for (int64_t x = minX + 2; x < XL - 2; ++x) {
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        if (!run[c]) continue;
        int64_t sum = 0;
        for (int i = 0; i < 5; ++i)
          for (int j = 0; j < 5; ++j) {
            if (m.cell[i][j] >= 255) continue;
            uint32_t p = S.At((int32_t)(x + i - 2), (int32_t)(y + j - 2));
            sum += (int64_t)m.cell[i][j] * ((p >> (8 * c)) & 0xFF);
          }
        int64_t v = sum + m.displacement;
        if (m.scaleFactor != 1.0) v = Trunc64((double)v * m.scaleFactor);
        out |= (uint32_t)ClampInt(v) << (8 * c);
      }
      T.At((int32_t)x, (int32_t)y) = out;
    }
}

}  // namespace geometry_reference
