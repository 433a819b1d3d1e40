// The colour matrix, two pixels per double register, four per step: each pixel's doubles are those of
// the plain kernel, added in the same order. max(v, 0.0) takes NaN and negatives to 0 (maxpd answers its
// second operand when one is NaN), min(v, 255.0) limits, and truncation gives the byte.
#include <emmintrin.h>

#include "filter_simd.h"
#include "matrix3d.h"

namespace {
struct MixVectors {
  __m128d weight[3][3], inOffset[3], outOffset[3], zero, limit;
};

inline __m128i ChannelOf(__m128i p, int shift) { return _mm_and_si128(_mm_srli_epi32(p, shift), _mm_set1_epi32(0xFF)); }

template <bool kOffsets>
inline __m128i Byte2(__m128d r, __m128d g, __m128d b, const MixVectors& k, int c) {
  __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.weight[c][1], g), _mm_mul_pd(k.weight[c][0], r)),
                         _mm_mul_pd(k.weight[c][2], b));
  if (kOffsets) v = _mm_add_pd(v, k.outOffset[c]);
  return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, k.zero), k.limit));
}

// Two pixels in the low lanes of r, g, b to their output words in lanes 0 and 1.
template <bool kOffsets>
inline __m128i Mix2(__m128i r, __m128i g, __m128i b, const MixVectors& k) {
  __m128d R = _mm_cvtepi32_pd(r), G = _mm_cvtepi32_pd(g), B = _mm_cvtepi32_pd(b);
  if (kOffsets) {
    R = _mm_add_pd(R, k.inOffset[0]);
    G = _mm_add_pd(G, k.inOffset[1]);
    B = _mm_add_pd(B, k.inOffset[2]);
  }
  const __m128i red = Byte2<kOffsets>(R, G, B, k, 0), green = Byte2<kOffsets>(R, G, B, k, 1),
                blue = Byte2<kOffsets>(R, G, B, k, 2);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(red, 16), _mm_slli_epi32(green, 8)), blue);
}

template <bool kOffsets, bool kStream>
void Run(const PixelRows& source, const double cells[kColourMatrixCells], const ColourMix& m,
         const PixelRect& rect, const PixelRows& target) {
  MixVectors k;
  for (int c = 0; c < 3; ++c) {
    for (int in = 0; in < 3; ++in) k.weight[c][in] = _mm_set1_pd(m.weight[c][in]);
    k.inOffset[c] = _mm_set1_pd(m.inOffset[c]);
    k.outOffset[c] = _mm_set1_pd(m.outOffset[c]);
  }
  k.zero = _mm_setzero_pd();
  k.limit = _mm_set1_pd(255.0);
  FilterRectRows<4, kStream ? 16 : 0>(
      source, rect, target, [&](const PixelRect& r) { ColourMatrixRows_C(source, cells, r, target); },
      [&k](const uint32_t* s, uint32_t* t) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i r = ChannelOf(p, 16), g = ChannelOf(p, 8), b = ChannelOf(p, 0);
        const __m128i lo = Mix2<kOffsets>(r, g, b, k);
        const __m128i hi = Mix2<kOffsets>(_mm_srli_si128(r, 8), _mm_srli_si128(g, 8), _mm_srli_si128(b, 8), k);
        const __m128i v = _mm_unpacklo_epi64(lo, hi);
        if (kStream)
          _mm_stream_si128(reinterpret_cast<__m128i*>(t), v);
        else
          _mm_storeu_si128(reinterpret_cast<__m128i*>(t), v);
      });
  if (kStream) _mm_sfence();
}
}  // namespace

void ColourMatrixRows_SSE2(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                           const PixelRows& target) {
  const ColourMix m = ColourMixOf(cells);
  const bool stream = StreamRect(rect);
  if (m.offsets)
    stream ? Run<true, true>(source, cells, m, rect, target) : Run<true, false>(source, cells, m, rect, target);
  else
    stream ? Run<false, true>(source, cells, m, rect, target) : Run<false, false>(source, cells, m, rect, target);
}
