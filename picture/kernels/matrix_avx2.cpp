// AVX2 matrix filter: sixteen output pixels per step (see the notes in matrix_simd.h). The 256-bit
// unpacks and packs work within 128-bit halves, so each half holds its own run of outputs until the
// last step puts the halves in order.
#include <immintrin.h>

#include "matrix_simd.h"

namespace {
inline __m256i Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m256i Weights(const int32_t* w) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)); }

// Four offset sums through the plain kernel's double steps, as int32 that the packs clamp to bytes.
inline __m128i Scale4(__m128i v, __m256d scale) {
  const __m256d d = _mm256_mul_pd(_mm256_cvtepi32_pd(v), scale);
  return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_set1_pd(255.0), d));
}

inline __m256i Scale8(__m256i v, __m256d scale) {
  const __m128i low = Scale4(_mm256_castsi256_si128(v), scale), high = Scale4(_mm256_extracti128_si256(v, 1), scale);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The selected channel of sixteen pixels as int16, in order.
inline __m256i Channel16(__m256i a, __m256i b, int shift) {
  const __m256i mask = _mm256_set1_epi32(0xFF);
  const __m256i packed = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(a, shift), mask),
                                            _mm256_and_si256(_mm256_srli_epi32(b, shift), mask));
  return _mm256_permute4x64_epi64(packed, 0xD8);
}

struct Avx2Ops {
  static void Split(const uint32_t* in, int32_t n, int16_t* out[3], unsigned channels) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 8));
      for (int c = 0; c < 3; ++c)
        if (channels & (1u << c))
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[c] + i), Channel16(a, b, 8 * c));
    }
    SplitPixels(in, i, n, out, channels);
  }

  // Column sums of one channel over n pixels: sum of a_j times row j, in 16 bits, where they fit.
  static void Columns(const int16_t* const rows[5], const MatrixPlan& plan, int32_t n, int16_t* out) {
    for (int32_t u = 0; u < n; u += 16) {
      __m256i sum = _mm256_mullo_epi16(Load(rows[0] + u), Load(plan.columnWeights[0]));
      for (int a = 1; a < plan.columnCount; ++a)
        sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load(rows[a] + u), Load(plan.columnWeights[a])));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + u), sum);
    }
  }

  // Sixteen outputs of one channel from position k, saturated to int16 (the byte packs clamp them).
  static __m256i Channel(const int16_t* const rows[5], const MatrixPlan& plan, int32_t k) {
    __m256i even = _mm256_setzero_si256(), odd = _mm256_setzero_si256();
    for (int a = 0; a < plan.rowCount; ++a) {
      const int16_t* p = rows[a] + k;
      const __m256i w01 = Weights(plan.weights[a][0]), w23 = Weights(plan.weights[a][1]),
                    w4 = Weights(plan.weights[a][2]);
      even = _mm256_add_epi32(even, _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(Load(p), w01),
                                                                      _mm256_madd_epi16(Load(p + 2), w23)),
                                                     _mm256_madd_epi16(Load(p + 4), w4)));
      odd = _mm256_add_epi32(odd, _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(Load(p + 1), w01),
                                                                    _mm256_madd_epi16(Load(p + 3), w23)),
                                                   _mm256_madd_epi16(Load(p + 5), w4)));
    }
    // Halves: low = outputs 0..3 | 8..11, high = 4..7 | 12..15; the pack puts 0..15 in order.
    const __m256i displacement = _mm256_set1_epi32(plan.displacement);
    __m256i low = _mm256_add_epi32(_mm256_unpacklo_epi32(even, odd), displacement);
    __m256i high = _mm256_add_epi32(_mm256_unpackhi_epi32(even, odd), displacement);
    if (plan.scaled) {
      const __m256d scale = _mm256_set1_pd(plan.scale);
      low = Scale8(low, scale);
      high = Scale8(high, scale);
    }
    return _mm256_packs_epi32(low, high);
  }

  // Output pixels k .. k + 15 in p[0] and p[1].
  static void Pixels(const MatrixRows& rows, const MatrixPlan& plan, unsigned channels, int32_t k, __m256i p[2]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i b = channels & kMatrixBlue ? Channel(rows.channel[0], plan, k) : zero;
    const __m256i g = channels & kMatrixGreen ? Channel(rows.channel[1], plan, k) : zero;
    const __m256i r = channels & kMatrixRed ? Channel(rows.channel[2], plan, k) : zero;
    // Per half: bytes B R and G 0, interleaved to B G R 0, giving pixels 0..3 | 8..11 and 4..7 | 12..15.
    const __m256i br = _mm256_packus_epi16(b, r), g0 = _mm256_packus_epi16(g, zero);
    const __m256i bg = _mm256_unpacklo_epi8(br, g0), r0 = _mm256_unpackhi_epi8(br, g0);
    const __m256i q0 = _mm256_unpacklo_epi16(bg, r0), q1 = _mm256_unpackhi_epi16(bg, r0);
    p[0] = _mm256_permute2x128_si256(q0, q1, 0x20);
    p[1] = _mm256_permute2x128_si256(q0, q1, 0x31);
  }

  static void StorePart(uint32_t* out, const __m256i p[2], int32_t n) {
    uint32_t words[16];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), p[0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 8), p[1]);
    memcpy(out, words, static_cast<size_t>(n) * 4);
  }

  static void Row(const MatrixRows& rows, const MatrixPlan& plan, unsigned channels, int32_t count,
                  uint32_t* out) {
    __m256i p[2];
    for (int32_t k = 0; k < count; k += 16) {
      Pixels(rows, plan, channels, k, p);
      if (k + 16 <= count) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), p[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 8), p[1]);
      } else {
        StorePart(out + k, p, count - k);
      }
    }
  }
};
}  // namespace

void MatrixFilter_AVX2(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                       unsigned channels) {
  MatrixFilterWith<Avx2Ops>(source, target, settings, channels);
}
