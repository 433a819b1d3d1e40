// The 5 x 5 matrix filter: a weighted sum of the block around each pixel, plus an offset, times a
// scale factor, limited to a byte, per selected channel.
//
// Cells of 255 or more are empty. Sums are 64-bit, so no cell values can wrap them; the scaled sum
// is truncated toward zero (saturated), and the multiply is skipped for a factor of exactly 1.0.
#pragma once
#include <stdint.h>

#include "../rows.h"

enum MatrixChannel { kMatrixBlue = 1, kMatrixGreen = 2, kMatrixRed = 4, kMatrixAll = 7 };

struct MatrixSettings {
  int32_t cells[25];  // cell (x, y) at y * 5 + x; weighs the source pixel at offset (x - 2, y - 2)
  int32_t displacement;
  double scaleFactor;
  int32_t minX, minY, maxX, maxY;  // all zero: the whole picture
};

// The area whose pixels are computed: columns x0 .. x1 - 1, rows y0 .. y1 - 1 (empty if x0 >= x1 or
// y0 >= y1). Every pixel read lies inside the rectangle; negative MinX and MinY count as 0.
struct MatrixArea {
  int64_t x0, y0, x1, y1;
};
MatrixArea MatrixFilterArea(const MatrixSettings& settings, int32_t width, int32_t height);

// Writes the computed area of target (the source's size) with the selected channels filtered and the
// others 0, fourth byte 0; no other target pixel is touched. Runs the fastest variant this processor
// has (cpu.h); the variants give the same bits.
void MatrixFilter(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                  unsigned channels);

// The plain reference and its fast variants (which hand matrices beyond 32-bit sums to the plain one).
void MatrixFilter_C(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                    unsigned channels);
void MatrixFilter_SSE2(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                       unsigned channels);
void MatrixFilter_AVX2(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                       unsigned channels);
