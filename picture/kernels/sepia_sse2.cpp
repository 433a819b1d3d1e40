// Sepia toning, four pixels per step in 16-bit lanes.
//
// pmaddwd on the words (blue, red) of each pixel, and on (green, fourth) shifted down, gives
// B * wB + R * wR and G * wG + 0 exactly in 32 bits (weights of 16 bits signed, channels of 8 bits), so
// their sum equals the plain 64-bit grey sum. The quotient by 1024 truncates toward zero: with a
// negative weight, 1023 is added to negative sums before the arithmetic shift. |grey| < 24500, so the grey
// values pack into 16 bits without saturating; adding the offsets with 16-bit saturation and packing to
// unsigned bytes clamps to 0..255 as the plain code does (offsets beyond 16 bits saturate, which
// changes no clamped result). The fourth byte gets -32768 added, which packs to 0.
#include <emmintrin.h>

#include "filter_simd.h"
#include "sepia.h"

namespace {
inline short Saturated16(int32_t v) { return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

struct Constants {
  __m128i low, weightsBR, weightsG, offsets, fix;
};

template <bool kNegative>
inline __m128i Tone4(__m128i p, const Constants& k) {
  const __m128i br = _mm_madd_epi16(_mm_and_si128(p, k.low), k.weightsBR);
  const __m128i g = _mm_madd_epi16(_mm_srli_epi16(p, 8), k.weightsG);
  __m128i sum = _mm_add_epi32(br, g);
  if (kNegative) sum = _mm_add_epi32(sum, _mm_and_si128(_mm_srai_epi32(sum, 31), k.fix));
  const __m128i grey = _mm_srai_epi32(sum, 10);
  const __m128i grey16 = _mm_packs_epi32(grey, grey);         // g0 g1 g2 g3 g0 g1 g2 g3
  const __m128i pairs = _mm_unpacklo_epi16(grey16, grey16);    // g0 g0 g1 g1 g2 g2 g3 g3
  const __m128i lo = _mm_adds_epi16(_mm_unpacklo_epi32(pairs, pairs), k.offsets);
  const __m128i hi = _mm_adds_epi16(_mm_unpackhi_epi32(pairs, pairs), k.offsets);
  return _mm_packus_epi16(lo, hi);
}

template <bool kNegative, bool kStream>
void Run(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect, const PixelRows& target) {
  Constants k;
  const uint32_t wB = static_cast<uint16_t>(settings.weightBlue), wG = static_cast<uint16_t>(settings.weightGreen),
                 wR = static_cast<uint16_t>(settings.weightRed);
  k.low = _mm_set1_epi16(0xFF);
  k.weightsBR = _mm_set1_epi32(static_cast<int32_t>(wB | wR << 16));
  k.weightsG = _mm_set1_epi32(static_cast<int32_t>(wG));
  const short oB = Saturated16(settings.offsetBlue), oG = Saturated16(settings.offsetGreen),
              oR = Saturated16(settings.offsetRed);
  k.offsets = _mm_setr_epi16(oB, oG, oR, -32768, oB, oG, oR, -32768);
  k.fix = _mm_set1_epi32(1023);
  FilterRectRows<4, kStream ? 16 : 0, kLightPrefetchBytes>(
      source, rect, target, [&](const PixelRect& r) { SepiaRows_C(source, settings, r, target); },
      [&k](const uint32_t* s, uint32_t* t) {
        const __m128i out = Tone4<kNegative>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), k);
        if (kStream)
          _mm_stream_si128(reinterpret_cast<__m128i*>(t), out);
        else
          _mm_storeu_si128(reinterpret_cast<__m128i*>(t), out);
      });
  if (kStream) _mm_sfence();
}
}  // namespace

void SepiaRows_SSE2(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                    const PixelRows& target) {
  if (!SepiaFitsVectors(settings)) return SepiaRows_C(source, settings, rect, target);
  const bool negative = settings.weightRed < 0 || settings.weightGreen < 0 || settings.weightBlue < 0;
  const bool stream = StreamRect(rect);
  if (negative)
    stream ? Run<true, true>(source, settings, rect, target) : Run<true, false>(source, settings, rect, target);
  else
    stream ? Run<false, true>(source, settings, rect, target) : Run<false, false>(source, settings, rect, target);
}
