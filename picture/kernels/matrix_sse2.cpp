// SSE2 matrix filter: eight output pixels per step (see the notes in matrix_simd.h).
#include "matrix_simd.h"

namespace {
// Unaligned, because Channel loads from p + 1 to p + 5 as well as p, so no alignment can be
// assumed.
inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Weights(const int32_t* w) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)); }

// Four offset sums through the plain kernel's double steps, as int32 that the packs clamp to bytes.
inline __m128i Scale4(__m128i v, __m128d scale) {
  // Without the upper limit a product beyond int32 would convert to 0x80000000, which is negative
  // and ends as byte 0 instead of 255. No lower limit is needed, since negative values end as 0
  // either way.
  const __m128d limit = _mm_set1_pd(255.0);
  // The conversion reads the two low lanes, so 0xEE first copies the two high lanes down.
  const __m128d low = _mm_cvtepi32_pd(v), high = _mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xEE));
  const __m128d a = _mm_min_pd(limit, _mm_mul_pd(low, scale)), b = _mm_min_pd(limit, _mm_mul_pd(high, scale));
  // Converts by truncation, so 254.9 gives 254. Each conversion fills the low half of its
  // register, and the unpack joins the halves in lane order.
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b));
}

// Stateless set of row steps, handed to MatrixFilterWith as a type. Arrays of three channels run
// blue, green, red.
struct Sse2Ops {
  static void Split(const uint32_t* in, int32_t n, int16_t* out[3], unsigned channels) {
    const __m128i mask = _mm_set1_epi32(0xFF);
    int32_t i = 0;
    // Whole groups of eight only, so no load passes in + n. With n = 20 this loop covers 0 to 15
    // and SplitPixels takes 16 to 19.
    for (; i + 8 <= n; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4));
      // The mask leaves 0 to 255 in each lane, so the signed pack to 16 bits never saturates. A
      // channel that is not requested gets no store here.
      if (channels & kMatrixBlue)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + i),
                         _mm_packs_epi32(_mm_and_si128(a, mask), _mm_and_si128(b, mask)));
      if (channels & kMatrixGreen)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + i),
                         _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), mask),
                                         _mm_and_si128(_mm_srli_epi32(b, 8), mask)));
      if (channels & kMatrixRed)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + i),
                         _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), mask),
                                         _mm_and_si128(_mm_srli_epi32(b, 16), mask)));
    }
    SplitPixels(in, i, n, out, channels);
  }

  // Column sums of one channel over n pixels: sum of a_j times row j, in 16 bits, where they fit.
  static void Columns(const int16_t* const rows[5], const MatrixPlan& plan, int32_t n, int16_t* out) {
    // Works in whole groups of eight even when n is not a multiple: n = 13 reads and writes 16
    // elements, so the rows and out need that much room.
    for (int32_t u = 0; u < n; u += 8) {
      // Row 0 seeds the sum, so at least one column weight is assumed. Products and sums wrap
      // modulo 65536, which means intermediate wrapping is harmless as long as the final sum fits
      // in 16 bits.
      __m128i sum = _mm_mullo_epi16(Load(rows[0] + u), Load(plan.columnWeights[0]));
      for (int a = 1; a < plan.columnCount; ++a)
        sum = _mm_add_epi16(sum, _mm_mullo_epi16(Load(rows[a] + u), Load(plan.columnWeights[a])));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + u), sum);
    }
  }

  // Eight outputs of one channel from position k, saturated to int16 (the byte packs clamp them).
  static __m128i Channel(const int16_t* const rows[5], const MatrixPlan& plan, int32_t k) {
    __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();
    for (int a = 0; a < plan.rowCount; ++a) {
      // A multiply-add joins two neighbouring elements per 32-bit lane, so lanes starting at p
      // belong to outputs k, k + 2, k + 4 and k + 6. Starting at p + 1 gives the odd outputs
      // between them. The last load, at p + 5, reads up to element k + 12, which the rows must
      // hold.
      const int16_t* p = rows[a] + k;
      const __m128i w01 = Weights(plan.weights[a][0]), w23 = Weights(plan.weights[a][1]),
                    w4 = Weights(plan.weights[a][2]);
      even = _mm_add_epi32(even, _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(Load(p), w01),
                                                             _mm_madd_epi16(Load(p + 2), w23)),
                                               _mm_madd_epi16(Load(p + 4), w4)));
      odd = _mm_add_epi32(odd, _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(Load(p + 1), w01),
                                                           _mm_madd_epi16(Load(p + 3), w23)),
                                             _mm_madd_epi16(Load(p + 5), w4)));
    }
    const __m128i displacement = _mm_set1_epi32(plan.displacement);
    // Interleaving restores output order: low holds k to k + 3, high k + 4 to k + 7. The
    // displacement goes in before scaling, so it is scaled too.
    __m128i low = _mm_add_epi32(_mm_unpacklo_epi32(even, odd), displacement);
    __m128i high = _mm_add_epi32(_mm_unpackhi_epi32(even, odd), displacement);
    if (plan.scaled) {
      const __m128d scale = _mm_set1_pd(plan.scale);
      low = Scale4(low, scale);
      high = Scale4(high, scale);
    }
    // Saturation keeps the sign and the side of the range, so the later byte pack still clamps
    // correctly: 70000 becomes 32767 and then 255, and -5 stays -5 and then becomes 0.
    return _mm_packs_epi32(low, high);
  }

  // Output pixels k .. k + 7 in p[0] and p[1].
  static void Pixels(const MatrixRows& rows, const MatrixPlan& plan, unsigned channels, int32_t k, __m128i p[2]) {
    const __m128i zero = _mm_setzero_si128();
    // A channel outside the mask comes out as 0 in the output pixels, not as its source value.
    const __m128i b = channels & kMatrixBlue ? Channel(rows.channel[0], plan, k) : zero;
    const __m128i g = channels & kMatrixGreen ? Channel(rows.channel[1], plan, k) : zero;
    const __m128i r = channels & kMatrixRed ? Channel(rows.channel[2], plan, k) : zero;
    // Bytes B0..B7 R0..R7 and G0..G7, interleaved to B G R 0 per pixel.
    const __m128i br = _mm_packus_epi16(b, r), g0 = _mm_packus_epi16(g, zero);
    // bg holds B0 G0 B1 G1 and so on, r0 holds R0 0 R1 0. Joining them by 16-bit units yields B G
    // R 0, the little-endian word 0x00RRGGBB.
    const __m128i bg = _mm_unpacklo_epi8(br, g0), r0 = _mm_unpackhi_epi8(br, g0);
    p[0] = _mm_unpacklo_epi16(bg, r0);
    p[1] = _mm_unpackhi_epi16(bg, r0);
  }

  // Goes through a local array so that words past the end of the row are not overwritten; n must
  // not exceed 8.
  static void StorePart(uint32_t* out, const __m128i p[2], int32_t n) {
    uint32_t words[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), p[0]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4), p[1]);
    memcpy(out, words, static_cast<size_t>(n) * 4);
  }

  static void Row(const MatrixRows& rows, const MatrixPlan& plan, unsigned channels, int32_t count,
                  uint32_t* out) {
    __m128i p[2];
    for (int32_t k = 0; k < count; k += 8) {
      Pixels(rows, plan, channels, k, p);
      // With count = 13 the group at 0 is stored directly, and the group at 8 passes 5 pixels to
      // StorePart. Pixels still computes all eight, so the channel rows must be readable past
      // count.
      if (k + 8 <= count) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), p[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 4), p[1]);
      } else {
        StorePart(out + k, p, count - k);
      }
    }
  }
};
}  // namespace

void MatrixFilter_SSE2(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                       unsigned channels) {
  MatrixFilterWith<Sse2Ops>(source, target, settings, channels);
}
