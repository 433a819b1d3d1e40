// The colour matrix, four pixels per double register, eight per step: the doubles of the SSE2 variant
// (see there) with wider registers. To bytes: min(255.0, v) keeps NaN (minpd answers its second operand
// when one is NaN), truncation turns NaN and values below -2^31 into -2^31, and the saturating packs take
// everything below 0 to 0, as the plain conversion does.
#include <immintrin.h>

#include "filter_simd.h"
#include "matrix3d.h"

namespace {
struct MixVectors {
  __m256d weight[3][3], inOffset[3], outOffset[3], limit;
  __m128i order;
};

inline __m256i ChannelOf(__m256i p, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(0xFF));
}

template <bool kOffsets>
inline __m128i Byte4(__m256d r, __m256d g, __m256d b, const MixVectors& k, int c) {
  __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.weight[c][1], g), _mm256_mul_pd(k.weight[c][0], r)),
                            _mm256_mul_pd(k.weight[c][2], b));
  if (kOffsets) v = _mm256_add_pd(v, k.outOffset[c]);
  return _mm256_cvttpd_epi32(_mm256_min_pd(k.limit, v));
}

template <bool kOffsets>
inline __m128i Mix4(__m128i r, __m128i g, __m128i b, const MixVectors& k) {
  __m256d R = _mm256_cvtepi32_pd(r), G = _mm256_cvtepi32_pd(g), B = _mm256_cvtepi32_pd(b);
  if (kOffsets) {
    R = _mm256_add_pd(R, k.inOffset[0]);
    G = _mm256_add_pd(G, k.inOffset[1]);
    B = _mm256_add_pd(B, k.inOffset[2]);
  }
  const __m128i red = Byte4<kOffsets>(R, G, B, k, 0), green = Byte4<kOffsets>(R, G, B, k, 1),
                blue = Byte4<kOffsets>(R, G, B, k, 2);
  // Bytes k, 4 + k and 8 + k of the packs are pixel k's blue, green and red.
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(blue, green), _mm_packs_epi32(red, red));
  return _mm_shuffle_epi8(bytes, k.order);
}

template <bool kOffsets, bool kStream>
void Run(const PixelRows& source, const double cells[kColourMatrixCells], const ColourMix& m,
         const PixelRect& rect, const PixelRows& target) {
  MixVectors k;
  for (int c = 0; c < 3; ++c) {
    for (int in = 0; in < 3; ++in) k.weight[c][in] = _mm256_set1_pd(m.weight[c][in]);
    k.inOffset[c] = _mm256_set1_pd(m.inOffset[c]);
    k.outOffset[c] = _mm256_set1_pd(m.outOffset[c]);
  }
  k.limit = _mm256_set1_pd(255.0);
  k.order = _mm_setr_epi8(0, 4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1);
  FilterRectRows<8, kStream ? 32 : 0>(
      source, rect, target, [&](const PixelRect& r) { ColourMatrixRows_C(source, cells, r, target); },
      [&k](const uint32_t* s, uint32_t* t) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i r = ChannelOf(p, 16), g = ChannelOf(p, 8), b = ChannelOf(p, 0);
        const __m128i lo = Mix4<kOffsets>(_mm256_castsi256_si128(r), _mm256_castsi256_si128(g),
                                          _mm256_castsi256_si128(b), k);
        const __m128i hi = Mix4<kOffsets>(_mm256_extracti128_si256(r, 1), _mm256_extracti128_si256(g, 1),
                                          _mm256_extracti128_si256(b, 1), k);
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        if (kStream)
          _mm256_stream_si256(reinterpret_cast<__m256i*>(t), v);
        else
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), v);
      });
  if (kStream) _mm_sfence();
}
}  // namespace

void ColourMatrixRows_AVX2(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                           const PixelRows& target) {
  const ColourMix m = ColourMixOf(cells);
  const bool stream = StreamRect(rect);
  if (m.offsets)
    stream ? Run<true, true>(source, cells, m, rect, target) : Run<true, false>(source, cells, m, rect, target);
  else
    stream ? Run<false, true>(source, cells, m, rect, target) : Run<false, false>(source, cells, m, rect, target);
}
