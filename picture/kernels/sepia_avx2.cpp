// Sepia toning, eight pixels per step.
//
// pmaddwd on the words (blue, red) of each pixel, and on (green, fourth) shifted down, gives
// B * wB + R * wR and G * wG + 0 exactly in 32 bits (weights of 16 bits signed, channels of 8 bits), so
// their sum equals the plain 64-bit grey sum. The quotient by 1024 truncates toward zero: with a
// negative weight, 1023 is added to negative sums before the arithmetic shift. |grey| < 24500, so the low
// word of each grey value is the whole of it; pshufb copies it into the blue, green and red words of the
// pixel and zeroes the fourth. Adding the offsets with 16-bit saturation and packing to unsigned bytes
// clamps to 0..255 as the plain code does (offsets beyond 16 bits saturate, which changes no clamped
// result), and the fourth word, 0 plus 0, packs to 0.
#include <immintrin.h>

#include "filter_simd.h"
#include "sepia.h"

namespace {
inline short Saturated16(int32_t v) { return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

struct Constants {
  __m256i low, weightsBR, weightsG, offsets, fix, spreadLow, spreadHigh;
};

template <bool kNegative>
inline __m256i Tone8(__m256i p, const Constants& k) {
  const __m256i br = _mm256_madd_epi16(_mm256_and_si256(p, k.low), k.weightsBR);
  const __m256i g = _mm256_madd_epi16(_mm256_srli_epi16(p, 8), k.weightsG);
  __m256i sum = _mm256_add_epi32(br, g);
  if (kNegative) sum = _mm256_add_epi32(sum, _mm256_and_si256(_mm256_srai_epi32(sum, 31), k.fix));
  const __m256i grey = _mm256_srai_epi32(sum, 10);
  // Pixels 0, 1 (4, 5 in the upper lane) and 2, 3 (6, 7) as words: the pack keeps the pixel order.
  const __m256i lo = _mm256_adds_epi16(_mm256_shuffle_epi8(grey, k.spreadLow), k.offsets);
  const __m256i hi = _mm256_adds_epi16(_mm256_shuffle_epi8(grey, k.spreadHigh), k.offsets);
  return _mm256_packus_epi16(lo, hi);
}

template <bool kNegative, bool kStream>
void Run(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect, const PixelRows& target) {
  Constants k;
  const uint32_t wB = static_cast<uint16_t>(settings.weightBlue), wG = static_cast<uint16_t>(settings.weightGreen),
                 wR = static_cast<uint16_t>(settings.weightRed);
  k.low = _mm256_set1_epi16(0xFF);
  k.weightsBR = _mm256_set1_epi32(static_cast<int32_t>(wB | wR << 16));
  k.weightsG = _mm256_set1_epi32(static_cast<int32_t>(wG));
  const short oB = Saturated16(settings.offsetBlue), oG = Saturated16(settings.offsetGreen),
              oR = Saturated16(settings.offsetRed);
  k.offsets = _mm256_setr_epi16(oB, oG, oR, 0, oB, oG, oR, 0, oB, oG, oR, 0, oB, oG, oR, 0);
  k.fix = _mm256_set1_epi32(1023);
  k.spreadLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1,  //
                                 0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1);
  k.spreadHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1,  //
                                  8, 9, 8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1);
  FilterRectRows<8, kStream ? 32 : 0, kLightPrefetchBytes>(
      source, rect, target, [&](const PixelRect& r) { SepiaRows_C(source, settings, r, target); },
      [&k](const uint32_t* s, uint32_t* t) {
        const __m256i out = Tone8<kNegative>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), k);
        if (kStream)
          _mm256_stream_si256(reinterpret_cast<__m256i*>(t), out);
        else
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), out);
      });
  if (kStream) _mm_sfence();
}
}  // namespace

void SepiaRows_AVX2(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                    const PixelRows& target) {
  if (!SepiaFitsVectors(settings)) return SepiaRows_C(source, settings, rect, target);
  const bool negative = settings.weightRed < 0 || settings.weightGreen < 0 || settings.weightBlue < 0;
  const bool stream = StreamRect(rect);
  if (negative)
    stream ? Run<true, true>(source, settings, rect, target) : Run<true, false>(source, settings, rect, target);
  else
    stream ? Run<false, true>(source, settings, rect, target) : Run<false, false>(source, settings, rect, target);
}
