// Plain transcription of the sepia run.
#pragma once
#include <stdint.h>

#include "blend.h"
#include "filter_limits.h"
#include "picture/rows.h"

namespace filters_reference {

// Pixels outside the rectangle are left as they are in target.
inline void Sepia(const PixelRows& source, double factorRed, double factorGreen, double factorBlue, int sepiaRed,
                  int sepiaGreen, int sepiaBlue, int minX, int minY, int maxX, int maxY, const PixelRows& target) {
  Limits l = FilterLimits(minX, minY, maxX, maxY, source.width, source.height);
  // The weights count in 1024ths, matching the division below: weights 256, 512, 256 turn (100,
  // 100, 100) into grey 100.
  int64_t wR = ScaledWeight(factorRed), wG = ScaledWeight(factorGreen), wB = ScaledWeight(factorBlue);
  for (int y = l.minY; y < l.yl; ++y) {
    for (int x = l.minX; x < l.xl; ++x) {
      uint32_t p = source.At(x, y);
      int64_t R = Red(p), G = Green(p), B = Blue(p);
      // Division rounds toward zero, so a sum of -1 gives 0, where an arithmetic shift would give
      // -1.
      int64_t grey = (G * wG + R * wR + B * wB) / 1024;
      // The tint is added before clamping, so it may be negative or carry grey past 255.
      target.At(x, y) = Pixel(ClampToByte(grey + sepiaRed), ClampToByte(grey + sepiaGreen),
                              ClampToByte(grey + sepiaBlue));
    }
  }
}

}  // namespace filters_reference
