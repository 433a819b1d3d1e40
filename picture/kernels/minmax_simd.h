// The 128-bit steps shared by the SSE2 and AVX2 row kernels of the minimum and maximum search. Internal
// linkage only: the file is compiled once for SSE2 and once for AVX2, and the copies must never merge.
//
// Channel extremes come from unsigned byte maxima and minima of whole pixels (the fourth byte's lane is
// dropped at the end). The sum r + g + b (at most 765) is formed exactly in each 32-bit lane, whose
// upper 16 bits stay 0, so signed 16-bit maxima and minima of those lanes are exact.
#pragma once
#include <emmintrin.h>
#include <stdint.h>

#include "minmax.h"

namespace {

struct Extremes4 {
  __m128i byteMax, byteMin, sumMax, sumMin;
};

inline Extremes4 Start4() {
  Extremes4 a;
  a.byteMax = _mm_setzero_si128();
  a.byteMin = _mm_set1_epi8(static_cast<char>(0xFF));
  a.sumMax = _mm_setzero_si128();
  a.sumMin = _mm_set1_epi32(1023);
  return a;
}

// b + r through a multiply-add of the 16-bit lanes [b, r] by 1, plus g.
inline __m128i Sum4(__m128i p) {
  const __m128i blueRed = _mm_and_si128(p, _mm_set1_epi32(0x00FF00FF));
  const __m128i green = _mm_srli_epi32(_mm_slli_epi32(p, 16), 24);
  return _mm_add_epi32(_mm_madd_epi16(blueRed, _mm_set1_epi32(0x00010001)), green);
}

inline void Add4(Extremes4& a, __m128i p) {
  a.byteMax = _mm_max_epu8(a.byteMax, p);
  a.byteMin = _mm_min_epu8(a.byteMin, p);
  const __m128i sum = Sum4(p);
  a.sumMax = _mm_max_epi16(a.sumMax, sum);
  a.sumMin = _mm_min_epi16(a.sumMin, sum);
}

// Folds the four lanes into one, adds the pixels x ... width - 1 one at a time and writes the result.
inline void Finish4(Extremes4 a, const uint32_t* row, int32_t x, int32_t width, RowExtremes* out) {
  a.byteMax = _mm_max_epu8(a.byteMax, _mm_srli_si128(a.byteMax, 8));
  a.byteMax = _mm_max_epu8(a.byteMax, _mm_srli_si128(a.byteMax, 4));
  a.byteMin = _mm_min_epu8(a.byteMin, _mm_srli_si128(a.byteMin, 8));
  a.byteMin = _mm_min_epu8(a.byteMin, _mm_srli_si128(a.byteMin, 4));
  a.sumMax = _mm_max_epi16(a.sumMax, _mm_srli_si128(a.sumMax, 8));
  a.sumMax = _mm_max_epi16(a.sumMax, _mm_srli_si128(a.sumMax, 4));
  a.sumMin = _mm_min_epi16(a.sumMin, _mm_srli_si128(a.sumMin, 8));
  a.sumMin = _mm_min_epi16(a.sumMin, _mm_srli_si128(a.sumMin, 4));
  const uint32_t maxima = static_cast<uint32_t>(_mm_cvtsi128_si32(a.byteMax));
  const uint32_t minima = static_cast<uint32_t>(_mm_cvtsi128_si32(a.byteMin));
  int32_t max[4] = {static_cast<int32_t>(Red(maxima)), static_cast<int32_t>(Green(maxima)),
                    static_cast<int32_t>(Blue(maxima)), _mm_cvtsi128_si32(a.sumMax) & 0xFFFF};
  int32_t min[4] = {static_cast<int32_t>(Red(minima)), static_cast<int32_t>(Green(minima)),
                    static_cast<int32_t>(Blue(minima)), _mm_cvtsi128_si32(a.sumMin) & 0xFFFF};
  for (; x < width; ++x) {
    const uint32_t pixel = row[x];
    const int32_t v[4] = {static_cast<int32_t>(Red(pixel)), static_cast<int32_t>(Green(pixel)),
                          static_cast<int32_t>(Blue(pixel)),
                          static_cast<int32_t>(Red(pixel) + Green(pixel) + Blue(pixel))};
    for (int q = 0; q < 4; ++q) {
      if (v[q] > max[q]) max[q] = v[q];
      if (v[q] < min[q]) min[q] = v[q];
    }
  }
  for (int q = 0; q < 4; ++q) {
    out->max[q] = max[q];
    out->min[q] = min[q];
  }
}

}  // namespace
