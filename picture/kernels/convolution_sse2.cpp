// Separable convolution with SSE2: two double sums or one pixel's integer sums per register (see
// convolution_simd.h).
#include <emmintrin.h>

#include "convolution_simd.h"

namespace {
struct Sse2 {
  typedef __m128d D;
  enum { kLanes = 2, kStepTaps = 0 };
  static D Load(const double* p) { return _mm_loadu_pd(p); }
  static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
  static D Add(D a, D b) { return _mm_add_pd(a, b); }
  // Two sums as bytes in 32-bit words: max with s first gives 0.0 for NaN. Without kLimit the sums
  // lie in 0 .. 255.5 already.
  template <bool kLimit>
  static void StoreBytes(int32_t* out, D s) {
    if (kLimit) s = _mm_min_pd(_mm_max_pd(s, _mm_setzero_pd()), _mm_set1_pd(255.0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(s));
  }
  // The bytes of two sums as doubles, into 16-byte aligned out.
  template <bool kLimit>
  static void StoreByteDoubles(double* out, D s) {
    if (kLimit) s = _mm_min_pd(_mm_max_pd(s, _mm_setzero_pd()), _mm_set1_pd(255.0));
    _mm_store_pd(out, _mm_cvtepi32_pd(_mm_cvttpd_epi32(s)));
  }
  // Four pixels from two registers of sums per channel (blue, green, red), their fourth bytes from out.
  template <bool kLimit>
  static void StorePixels(uint32_t* out, D b0, D b1, D g0, D g1, D r0, D r1) {
    const __m128i b = Words<kLimit>(b0, b1), g = Words<kLimit>(g0, g1), r = Words<kLimit>(r0, r1);
    __m128i v = _mm_or_si128(b, _mm_slli_epi32(g, 8));
    v = _mm_or_si128(v, _mm_slli_epi32(r, 16));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    v = _mm_or_si128(v, _mm_and_si128(o, _mm_set1_epi32(static_cast<int32_t>(0xFF000000u))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  }
  template <bool kLimit>
  static __m128i Words(D s0, D s1) {
    if (kLimit) {
      s0 = _mm_min_pd(_mm_max_pd(s0, _mm_setzero_pd()), _mm_set1_pd(255.0));
      s1 = _mm_min_pd(_mm_max_pd(s1, _mm_setzero_pd()), _mm_set1_pd(255.0));
    }
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(s0), _mm_cvttpd_epi32(s1));
  }
  // Four 32-bit integers as four doubles.
  static void Widen4(__m128i v, double* out) {
    _mm_storeu_pd(out, _mm_cvtepi32_pd(v));
    _mm_storeu_pd(out + 2, _mm_cvtepi32_pd(_mm_srli_si128(v, 8)));
  }
  // The channel bytes of four pixels as doubles, one array per channel.
  enum { kWidenPixels = 4, kAlignedHorizontal = 0, kRowPairs = 0 };
  static void WidenBlock(const uint32_t* pixels, double* blue, double* green, double* red) {
    WidenFourPixels<Sse2>(pixels, blue, green, red);
  }
  // The operations of the horizontal double sums, whose loads start at every column.
  typedef Sse2 Horizontal;

  typedef __m128i I;
  enum { kPixels = 1, kNarrowPixels = 0 };  // the narrow sums need SSSE3
  static I LoadI(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static I Spread(int32_t pair) { return _mm_set1_epi32(pair); }
  static I Madd(I a, I b) { return _mm_madd_epi16(a, b); }
  static I AddI(I a, I b) { return _mm_add_epi32(a, b); }
  // Sixteen bytes as sixteen 16-bit words.
  static void Widen16(__m128i v, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
  }
  // Four pixels' channel sums shifted down and packed to bytes with saturation.
  static I PackBytes(I a0, I a1, I a2, I a3, int32_t shift) {
    const __m128i s = _mm_cvtsi32_si128(shift);
    const __m128i low = _mm_packs_epi32(_mm_sra_epi32(a0, s), _mm_sra_epi32(a1, s));
    const __m128i high = _mm_packs_epi32(_mm_sra_epi32(a2, s), _mm_sra_epi32(a3, s));
    return _mm_packus_epi16(low, high);
  }
  static void StoreW(uint32_t* out, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); }
  // The filtered bytes of sums, the kept bytes of centre and the fourth byte of out, into out.
  static void Merge(I sums, uint32_t kept, const uint32_t* centre, uint32_t* out) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<__m128i*>(out));
    __m128i v = _mm_and_si128(sums, _mm_set1_epi32(static_cast<int32_t>(0x00FFFFFFu & ~kept)));
    v = _mm_or_si128(v, _mm_and_si128(c, _mm_set1_epi32(static_cast<int32_t>(kept))));
    v = _mm_or_si128(v, _mm_and_si128(o, _mm_set1_epi32(static_cast<int32_t>(0xFF000000u))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  }
};
}  // namespace

bool ConvolveHorizontal_SSE2(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                             uint32_t channels, const PixelRows& buffer) {
  return Horizontal<Sse2>(source, weights, taps, channels, buffer);
}

bool ConvolveVertical_SSE2(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                           uint32_t channels, const PixelRows& target) {
  return Vertical<Sse2>(buffer, weights, taps, channels, target);
}

bool ConvolveRun_SSE2(const PixelRows& source, const double hor[kConvolutionTaps],
                      const double ver[kConvolutionTaps], int32_t taps, uint32_t channels, const PixelRows& buffer,
                      const PixelRows& target) {
  return Run<Sse2>(source, hor, ver, taps, channels, buffer, target);
}
