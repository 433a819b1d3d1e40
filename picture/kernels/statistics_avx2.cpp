// Colour count, eight pixels per step: the comparison of the SSE2 variant in 256-bit vectors.
#include <immintrin.h>

#include "statistics.h"

int32_t CountColor_AVX2(const PixelRows& in, uint32_t color) {
  const __m256i mask = _mm256_set1_epi32(0x00FFFFFF), wanted = _mm256_set1_epi32(static_cast<int>(color));
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    __m256i lanes = _mm256_setzero_si256();
    int32_t x = 0;
    for (; x + 8 <= in.width; x += 8) {
      const __m256i p = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)), mask);
      // A matching lane compares to -1, so subtracting it adds 1.
      lanes = _mm256_sub_epi32(lanes, _mm256_cmpeq_epi32(p, wanted));
    }
    // Folds eight counters to four, two, then one: 1 0 2 0 and 0 3 0 1 become 1 3 2 1, then 3 4,
    // then 7.
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 8));
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 4));
    count += _mm_cvtsi128_si32(sum);
    // Takes the last 0 to 7 pixels: at width 19, three.
    for (; x < in.width; ++x) count += (row[x] & 0x00FFFFFFu) == color;
  }
  return count;
}
