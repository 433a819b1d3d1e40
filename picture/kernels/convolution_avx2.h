// The AVX2 operations of the convolution kernels (see convolution_simd.h): four double sums or two
// pixels' integer sums per register. Included only by files built with AVX2 code generation.
#pragma once
#include <immintrin.h>

#include "convolution_simd.h"

namespace {
struct Avx2 {
  typedef __m256d D;
  enum { kLanes = 4, kStepTaps = 1 };
  static D Load(const double* p) { return _mm256_loadu_pd(p); }
  static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  // Four sums as bytes in 32-bit words: max with s first gives 0.0 for NaN. Without kLimit the sums
  // lie in 0 .. 255.5 already.
  template <bool kLimit>
  static void StoreBytes(int32_t* out, D s) {
    if (kLimit) s = _mm256_min_pd(_mm256_max_pd(s, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(s));
  }
  // The bytes of four sums as doubles, into 32-byte aligned out: max with s first gives +0.0 for NaN
  // and for -0.0.
  template <bool kLimit>
  static void StoreByteDoubles(double* out, D s) {
    if (kLimit) s = _mm256_min_pd(_mm256_max_pd(s, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    _mm256_store_pd(out, _mm256_round_pd(s, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
  }
  // Eight pixels from two registers of sums per channel (blue, green, red), their fourth bytes from out.
  template <bool kLimit>
  static void StorePixels(uint32_t* out, D b0, D b1, D g0, D g1, D r0, D r1) {
    const __m256i b = Words<kLimit>(b0, b1), g = Words<kLimit>(g0, g1), r = Words<kLimit>(r0, r1);
    __m256i v = _mm256_or_si256(b, _mm256_slli_epi32(g, 8));
    v = _mm256_or_si256(v, _mm256_slli_epi32(r, 16));
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    v = _mm256_or_si256(v, _mm256_and_si256(o, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  }
  template <bool kLimit>
  static __m256i Words(D s0, D s1) {
    if (kLimit) {
      s0 = _mm256_min_pd(_mm256_max_pd(s0, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
      s1 = _mm256_min_pd(_mm256_max_pd(s1, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    }
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(s0)), _mm256_cvttpd_epi32(s1), 1);
  }
  // Four 32-bit integers as four doubles.
  static void Widen4(__m128i v, double* out) { _mm256_storeu_pd(out, _mm256_cvtepi32_pd(v)); }
  // The channel bytes of four pixels as doubles, one array per channel.
  enum { kWidenPixels = 4, kAlignedHorizontal = 0, kRowPairs = 0 };
  static void WidenBlock(const uint32_t* pixels, double* blue, double* green, double* red) {
    WidenFourPixels<Avx2>(pixels, blue, green, red);
  }
  // The operations of the horizontal double sums, whose loads start at every column.
  typedef Avx2 Horizontal;

  typedef __m256i I;
  enum { kPixels = 2, kNarrowPixels = 4 };
  static I LoadI(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static I Spread(int32_t pair) { return _mm256_set1_epi32(pair); }
  static I Madd(I a, I b) { return _mm256_madd_epi16(a, b); }
  static I AddI(I a, I b) { return _mm256_add_epi32(a, b); }
  // Sixteen bytes as sixteen 16-bit words.
  static void Widen16(__m128i v, int16_t* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu8_epi16(v));
  }
  // Eight pixels' channel sums (pixels 2r and 2r + 1 in register r) shifted down and packed to bytes
  // with saturation. The packs work within 128-bit lanes, which leaves pixels 0 2 4 6 1 3 5 7.
  static I PackBytes(I a0, I a1, I a2, I a3, int32_t shift) {
    const __m128i s = _mm_cvtsi32_si128(shift);
    const __m256i low = _mm256_packs_epi32(_mm256_sra_epi32(a0, s), _mm256_sra_epi32(a1, s));
    const __m256i high = _mm256_packs_epi32(_mm256_sra_epi32(a2, s), _mm256_sra_epi32(a3, s));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order);
  }
  // The narrow sums: four pixels' pairs of bytes per register, multiplied by pairs of signed bytes and
  // added in 16 bits.
  static I LoadB(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static I MaddBytes(I pairs, I weights) { return _mm256_maddubs_epi16(pairs, weights); }
  static I Add16(I a, I b) { return _mm256_add_epi16(a, b); }
  // Eight pixels' 16-bit sums (pixels 4r .. 4r + 3 in register r) shifted down, limited to 255 and
  // packed to bytes; the pack works within 128-bit lanes, which leaves pixels 0 1 4 5 2 3 6 7.
  static I PackNarrow(I a0, I a1, int32_t shift) {
    const __m128i s = _mm_cvtsi32_si128(shift);
    const __m256i limit = _mm256_set1_epi16(255);
    const __m256i low = _mm256_min_epu16(_mm256_srl_epi16(a0, s), limit);
    const __m256i high = _mm256_min_epu16(_mm256_srl_epi16(a1, s), limit);
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0));
  }
  static void StoreW(uint32_t* out, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }
  // The filtered bytes of sums, the kept bytes of centre and the fourth byte of out, into out.
  static void Merge(I sums, uint32_t kept, const uint32_t* centre, uint32_t* out) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre));
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<__m256i*>(out));
    __m256i v = _mm256_and_si256(sums, _mm256_set1_epi32(static_cast<int32_t>(0x00FFFFFFu & ~kept)));
    v = _mm256_or_si256(v, _mm256_and_si256(c, _mm256_set1_epi32(static_cast<int32_t>(kept))));
    v = _mm256_or_si256(v, _mm256_and_si256(o, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  }
};
}  // namespace
