// Colour count, four pixels per step: the low 24 bits of each pixel compared with the colour, the
// all-ones result of a match subtracted from a counter per lane.
#include <emmintrin.h>

#include "statistics.h"

int32_t CountColor_SSE2(const PixelRows& in, uint32_t color) {
  const __m128i mask = _mm_set1_epi32(0x00FFFFFF), wanted = _mm_set1_epi32(static_cast<int>(color));
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    __m128i lanes = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 4 <= in.width; x += 4) {
      const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), mask);
      lanes = _mm_sub_epi32(lanes, _mm_cmpeq_epi32(p, wanted));
    }
    lanes = _mm_add_epi32(lanes, _mm_srli_si128(lanes, 8));
    lanes = _mm_add_epi32(lanes, _mm_srli_si128(lanes, 4));
    count += _mm_cvtsi128_si32(lanes);
    for (; x < in.width; ++x) count += (row[x] & 0x00FFFFFFu) == color;
  }
  return count;
}
