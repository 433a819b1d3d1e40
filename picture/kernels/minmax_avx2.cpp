// Row extremes for the minimum and maximum search, eight pixels per step: the arithmetic of
// minmax_simd.h in both 128-bit lanes, folded into one lane at the end of the row.
#include <immintrin.h>

#include "minmax_simd.h"

void MinMaxRow_AVX2(const uint32_t* row, int32_t width, RowExtremes* out) {
  __m256i byteMax = _mm256_setzero_si256(), byteMin = _mm256_set1_epi8(static_cast<char>(0xFF));
  __m256i sumMax = _mm256_setzero_si256(), sumMin = _mm256_set1_epi32(1023);
  const __m256i blueRedMask = _mm256_set1_epi32(0x00FF00FF), ones = _mm256_set1_epi32(0x00010001);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    byteMax = _mm256_max_epu8(byteMax, p);
    byteMin = _mm256_min_epu8(byteMin, p);
    const __m256i green = _mm256_srli_epi32(_mm256_slli_epi32(p, 16), 24);
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_and_si256(p, blueRedMask), ones), green);
    sumMax = _mm256_max_epi16(sumMax, sum);
    sumMin = _mm256_min_epi16(sumMin, sum);
  }
  Extremes4 a;
  a.byteMax = _mm_max_epu8(_mm256_castsi256_si128(byteMax), _mm256_extracti128_si256(byteMax, 1));
  a.byteMin = _mm_min_epu8(_mm256_castsi256_si128(byteMin), _mm256_extracti128_si256(byteMin, 1));
  a.sumMax = _mm_max_epi16(_mm256_castsi256_si128(sumMax), _mm256_extracti128_si256(sumMax, 1));
  a.sumMin = _mm_min_epi16(_mm256_castsi256_si128(sumMin), _mm256_extracti128_si256(sumMin, 1));
  if (x + 4 <= width) {
    Add4(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
    x += 4;
  }
  Finish4(a, row, x, width, out);
}
