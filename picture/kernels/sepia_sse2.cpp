// Sepia toning, four pixels per step in 16-bit lanes.
//
// pmaddwd forms G * wG + B * wB and R * wR of a pixel exactly in 32 bits (weights of 16 bits signed,
// channels of 8 bits), so the grey sums equal the plain 64-bit ones. The quotient by 1024 truncates
// toward zero: 1023 is added to negative sums before the arithmetic shift. |grey| < 24500, so the grey
// values pack into 16 bits without saturating; adding the offsets with 16-bit saturation and packing to
// unsigned bytes clamps to 0..255 as the plain code does (offsets beyond 16 bits saturate, which
// changes no clamped result). The fourth byte gets -32768 added, which packs to 0.
#include <emmintrin.h>

#include "filter_simd.h"
#include "sepia.h"

namespace {
inline short Saturated16(int32_t v) { return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

struct Constants {
  __m128i weights, offsets, fix;
};

inline __m128i Tone4(__m128i p, const Constants& k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_madd_epi16(_mm_unpacklo_epi8(p, zero), k.weights);
  const __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(p, zero), k.weights);
  const __m128 even = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 odd = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
  __m128i sum = _mm_add_epi32(_mm_castps_si128(even), _mm_castps_si128(odd));
  sum = _mm_add_epi32(sum, _mm_and_si128(_mm_srai_epi32(sum, 31), k.fix));
  const __m128i grey = _mm_srai_epi32(sum, 10);
  const __m128i grey16 = _mm_packs_epi32(grey, grey);         // g0 g1 g2 g3 g0 g1 g2 g3
  const __m128i pairs = _mm_unpacklo_epi16(grey16, grey16);    // g0 g0 g1 g1 g2 g2 g3 g3
  const __m128i lo = _mm_adds_epi16(_mm_unpacklo_epi32(pairs, pairs), k.offsets);
  const __m128i hi = _mm_adds_epi16(_mm_unpackhi_epi32(pairs, pairs), k.offsets);
  return _mm_packus_epi16(lo, hi);
}

template <bool kStream>
void Run(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect, const PixelRows& target) {
  Constants k;
  k.weights = _mm_setr_epi16(static_cast<short>(settings.weightBlue), static_cast<short>(settings.weightGreen),
                             static_cast<short>(settings.weightRed), 0, static_cast<short>(settings.weightBlue),
                             static_cast<short>(settings.weightGreen), static_cast<short>(settings.weightRed), 0);
  const short oB = Saturated16(settings.offsetBlue), oG = Saturated16(settings.offsetGreen),
              oR = Saturated16(settings.offsetRed);
  k.offsets = _mm_setr_epi16(oB, oG, oR, -32768, oB, oG, oR, -32768);
  k.fix = _mm_set1_epi32(1023);
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    const RowSplit split = SplitRow(t, rect.x0, rect.x1, 4, kStream ? 16 : 0);
    int32_t x = rect.x0;
    if (split.head) SepiaRows_C(source, settings, RowRect(x, y, split.head), target);
    x += split.head;
    for (const int32_t end = x + split.body; x < end; x += 4) {
      const __m128i out = Tone4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), k);
      if (kStream)
        _mm_stream_si128(reinterpret_cast<__m128i*>(t + x), out);
      else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + x), out);
    }
    if (split.tail) SepiaRows_C(source, settings, RowRect(x, y, split.tail), target);
  }
  if (kStream) _mm_sfence();
}
}  // namespace

void SepiaRows_SSE2(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                    const PixelRows& target) {
  if (!SepiaFitsVectors(settings)) return SepiaRows_C(source, settings, rect, target);
  if (StreamRect(rect))
    Run<true>(source, settings, rect, target);
  else
    Run<false>(source, settings, rect, target);
}
