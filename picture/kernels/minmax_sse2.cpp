// Row extremes for the minimum and maximum search, four pixels per step (see minmax_simd.h).
#include "minmax_simd.h"

void MinMaxRow_SSE2(const uint32_t* row, int32_t width, RowExtremes* out) {
  Extremes4 a = Start4();
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) Add4(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
  Finish4(a, row, x, width, out);
}
