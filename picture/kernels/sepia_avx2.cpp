// Sepia toning, eight pixels per step: the arithmetic of the SSE2 variant (see there) in both 128-bit
// lanes at once; every step stays within its lane, so pixels come out in the order they went in.
#include <immintrin.h>

#include "filter_simd.h"
#include "sepia.h"

namespace {
inline short Saturated16(int32_t v) { return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

struct Constants {
  __m256i weights, offsets, fix;
};

inline __m256i Tone8(__m256i p, const Constants& k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a = _mm256_madd_epi16(_mm256_unpacklo_epi8(p, zero), k.weights);
  const __m256i b = _mm256_madd_epi16(_mm256_unpackhi_epi8(p, zero), k.weights);
  const __m256 even = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
  const __m256 odd = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
  __m256i sum = _mm256_add_epi32(_mm256_castps_si256(even), _mm256_castps_si256(odd));
  sum = _mm256_add_epi32(sum, _mm256_and_si256(_mm256_srai_epi32(sum, 31), k.fix));
  const __m256i grey = _mm256_srai_epi32(sum, 10);
  const __m256i grey16 = _mm256_packs_epi32(grey, grey);
  const __m256i pairs = _mm256_unpacklo_epi16(grey16, grey16);
  const __m256i lo = _mm256_adds_epi16(_mm256_unpacklo_epi32(pairs, pairs), k.offsets);
  const __m256i hi = _mm256_adds_epi16(_mm256_unpackhi_epi32(pairs, pairs), k.offsets);
  return _mm256_packus_epi16(lo, hi);
}

template <bool kStream>
void Run(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect, const PixelRows& target) {
  Constants k;
  const short wB = static_cast<short>(settings.weightBlue), wG = static_cast<short>(settings.weightGreen),
              wR = static_cast<short>(settings.weightRed);
  k.weights = _mm256_setr_epi16(wB, wG, wR, 0, wB, wG, wR, 0, wB, wG, wR, 0, wB, wG, wR, 0);
  const short oB = Saturated16(settings.offsetBlue), oG = Saturated16(settings.offsetGreen),
              oR = Saturated16(settings.offsetRed);
  k.offsets = _mm256_setr_epi16(oB, oG, oR, -32768, oB, oG, oR, -32768, oB, oG, oR, -32768, oB, oG, oR, -32768);
  k.fix = _mm256_set1_epi32(1023);
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    const RowSplit split = SplitRow(t, rect.x0, rect.x1, 8, kStream ? 32 : 0);
    int32_t x = rect.x0;
    if (split.head) SepiaRows_C(source, settings, RowRect(x, y, split.head), target);
    x += split.head;
    for (const int32_t end = x + split.body; x < end; x += 8) {
      const __m256i out = Tone8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), k);
      if (kStream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(t + x), out);
      else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + x), out);
    }
    if (split.tail) SepiaRows_C(source, settings, RowRect(x, y, split.tail), target);
  }
  if (kStream) _mm_sfence();
}
}  // namespace

void SepiaRows_AVX2(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                    const PixelRows& target) {
  if (!SepiaFitsVectors(settings)) return SepiaRows_C(source, settings, rect, target);
  if (StreamRect(rect))
    Run<true>(source, settings, rect, target);
  else
    Run<false>(source, settings, rect, target);
}
