// Arithmetic shared by the picture kernels.
#pragma once
#include <stdint.h>

#include "../rows.h"

// trunc toward zero, saturated to the int32 range; NaN gives 0.
int32_t TruncSaturated(double value);
int64_t TruncSaturated64(double value);

inline uint32_t Clamp255(int64_t value) {
  return value < 0 ? 0u : value > 255 ? 255u : static_cast<uint32_t>(value);
}

// The image row a walk through the rows first .. end - 1 in rising addresses takes at step i (i
// counting from first up to end - 1). Pictures are stored bottom-up, so that walk starts at row
// end - 1. The processor's prefetchers follow rising addresses much better than rows that step down
// through memory: a pass that reads and writes every pixel of a large picture measured up to twice as
// fast this way round.
template <typename Index>
inline Index RowUpward(const PixelRows& rows, Index first, Index end, Index i) {
  return rows.rowBytes >= 0 ? end - 1 - (i - first) : i;
}
// The same walk through all the rows.
inline int32_t RowUpward(const PixelRows& rows, int32_t i) { return RowUpward<int32_t>(rows, 0, rows.height, i); }

// Fills every pixel of the rows with one word.
void FillRows(const PixelRows& rows, uint32_t word);

// A double colour value as a byte: 0 below 0.0 (and for NaN), 255 above 255.0, else truncated toward zero.
inline uint32_t ByteFromDouble(double value) {
  if (!(value >= 0.0)) return 0;
  if (value > 255.0) return 255;
  return static_cast<uint32_t>(value);
}

// The part of a picture a filter run processes: columns x0 <= x < x1, rows y0 <= y < y1.
struct PixelRect {
  int32_t x0, y0, x1, y1;
};

// A filter's MinX, MinY, MaxX, MaxY over a picture of width x height. A negative left or top edge counts
// as 0; a right (bottom) edge counts only when it lies strictly between the left (top) edge and the
// width (height), else the limit is the width (height). The result never reaches outside the picture;
// it is empty when the left edge is at or beyond the limit.
inline PixelRect FilterRect(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t width,
                            int32_t height) {
  PixelRect r;
  r.x0 = minX < 0 ? 0 : minX;
  r.y0 = minY < 0 ? 0 : minY;
  r.x1 = (r.x0 < maxX && maxX < width) ? maxX : width;
  r.y1 = (r.y0 < maxY && maxY < height) ? maxY : height;
  if (r.x0 > r.x1) r.x0 = r.x1;
  if (r.y0 > r.y1) r.y0 = r.y1;
  return r;
}

// a * b + c for non-negative operands, in 64 bits; false (and *result untouched) when an operand is
// negative or the result does not fit. Sizes of outside data go through this before any access.
inline bool CheckedMulAdd(int64_t a, int64_t b, int64_t c, int64_t* result) {
  if (a < 0 || b < 0 || c < 0) return false;
  int64_t product;
  int64_t sum;
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) return false;
  *result = sum;
  return true;
}
