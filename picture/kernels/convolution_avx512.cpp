// Separable convolution with AVX-512: eight double sums per register (see convolution_simd.h). Where
// both passes take the double sums on all three channels, the horizontal sums load whole cache lines
// and take each tap's inputs out of them by lane shifts, and the vertical sums make two output rows
// from each ring row they load. The integer sums and the horizontal sums of single channels stay
// AVX2's: they load from every column, and a 64-byte load that crosses a cache line measured slower
// than two 32-byte ones.
#include "convolution_avx2.h"

namespace {
struct Avx512 : Avx2 {
  typedef Avx2 Horizontal;  // the horizontal sums of single channels
  typedef __m512d D;
  enum { kLanes = 8, kStepTaps = 1, kWidenPixels = 16, kAlignedHorizontal = 1, kRowPairs = 1 };
  static D Load(const double* p) { return _mm512_loadu_pd(p); }
  static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
  static D Add(D a, D b) { return _mm512_add_pd(a, b); }
  // max with s first gives 0.0 for NaN and for -0.0; then at most 255.
  static D Limit(D s) { return _mm512_min_pd(_mm512_max_pd(s, _mm512_setzero_pd()), _mm512_set1_pd(255.0)); }
  // Eight sums as bytes in 32-bit words. Without kLimit the sums lie in 0 .. 255.5 already.
  template <bool kLimit>
  static void StoreBytes(int32_t* out, D s) {
    if (kLimit) s = Limit(s);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvttpd_epi32(s));
  }
  // The bytes of eight sums as doubles (truncated toward zero).
  template <bool kLimit>
  static void StoreByteDoubles(double* out, D s) {
    if (kLimit) s = Limit(s);
    _mm512_storeu_pd(out, _mm512_roundscale_pd(s, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
  }
  // Sixteen pixels from two registers of sums per channel (blue, green, red), their fourth bytes from out.
  template <bool kLimit>
  static void StorePixels(uint32_t* out, D b0, D b1, D g0, D g1, D r0, D r1) {
    const __m512i b = Words<kLimit>(b0, b1), g = Words<kLimit>(g0, g1), r = Words<kLimit>(r0, r1);
    __m512i v = _mm512_or_si512(b, _mm512_slli_epi32(g, 8));
    v = _mm512_or_si512(v, _mm512_slli_epi32(r, 16));
    const __m512i o = _mm512_loadu_si512(out);
    v = _mm512_or_si512(v, _mm512_and_si512(o, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u))));
    _mm512_storeu_si512(out, v);
  }
  // The channel bytes of sixteen pixels as doubles, one array per channel.
  static void WidenBlock(const uint32_t* pixels, double* blue, double* green, double* red) {
    const __m512i byte = _mm512_set1_epi32(0xFF);
    const __m512i p = _mm512_loadu_si512(pixels);
    WidenWords(_mm512_and_si512(p, byte), blue);
    WidenWords(_mm512_and_si512(_mm512_srli_epi32(p, 8), byte), green);
    WidenWords(_mm512_and_si512(_mm512_srli_epi32(p, 16), byte), red);
  }
  static void WidenWords(__m512i v, double* out) {
    _mm512_storeu_pd(out, _mm512_cvtepi32_pd(_mm512_castsi512_si256(v)));
    _mm512_storeu_pd(out + 8, _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(v, 1)));
  }
  // The horizontal sums of the three planes (blue, green, red, kPlane doubles apart, 64-byte aligned)
  // into the ring's interleaved blocks of sixteen pixels: out pixel i of a channel sums
  // plane[i + k] * weight k in tap order. Each group of eight taps loads aligned registers and takes
  // the inputs of its taps out of them by lane shifts, so no load crosses a cache line and each input
  // is loaded once per group instead of once per tap. Two registers of sums side by side keep two
  // chains of additions going.
  template <bool kLimit, int32_t kPlane>
  static void SumPlanesInterleaved(const double* planes, const PassWeights& w, int32_t count, double* out) {
    const int32_t taps = w.taps;
    const double* weight = w.weight;
    for (int32_t i = 0; i < count; i += 16) {
      for (int c = 0; c < 3; ++c) {
        const double* p = planes + c * kPlane + i;
        D a0 = Load(p), a1 = Load(p + 8), b1 = Load(p + 16);
        D s0 = Mul(a0, _mm512_set1_pd(weight[0])), s1 = Mul(a1, _mm512_set1_pd(weight[0]));
        AddGroup(s0, s1, a0, a1, b1, weight, taps < 8 ? taps : 8);
        for (int32_t k0 = 8; k0 < taps; k0 += 8) {
          a0 = a1;
          a1 = b1;
          b1 = Load(p + k0 + 16);
          s0 = Add(s0, Mul(a0, _mm512_set1_pd(weight[k0])));
          s1 = Add(s1, Mul(a1, _mm512_set1_pd(weight[k0])));
          AddGroup(s0, s1, a0, a1, b1, weight + k0, taps - k0 < 8 ? taps - k0 : 8);
        }
        StoreByteDoubles<kLimit>(out + 3 * i + 16 * c, s0);
        StoreByteDoubles<kLimit>(out + 3 * i + 16 * c + 8, s1);
      }
    }
  }
  // Taps 1 .. n - 1 of a group: s0 += (a0, a1) shifted by r lanes times weight[r], s1 the same for
  // (a1, b1).
  static void AddGroup(D& s0, D& s1, D a0, D a1, D b1, const double* weight, int32_t n) {
    if (n > 1) Tap<1>(s0, s1, a0, a1, b1, weight[1]);
    if (n > 2) Tap<2>(s0, s1, a0, a1, b1, weight[2]);
    if (n > 3) Tap<3>(s0, s1, a0, a1, b1, weight[3]);
    if (n > 4) Tap<4>(s0, s1, a0, a1, b1, weight[4]);
    if (n > 5) Tap<5>(s0, s1, a0, a1, b1, weight[5]);
    if (n > 6) Tap<6>(s0, s1, a0, a1, b1, weight[6]);
    if (n > 7) Tap<7>(s0, s1, a0, a1, b1, weight[7]);
  }
  template <int kShift>
  static void Tap(D& s0, D& s1, D a0, D a1, D b1, double weight) {
    const D w = _mm512_set1_pd(weight);
    const __m512i x0 = _mm512_castpd_si512(a0), x1 = _mm512_castpd_si512(a1), y1 = _mm512_castpd_si512(b1);
    s0 = Add(s0, Mul(_mm512_castsi512_pd(_mm512_alignr_epi64(x1, x0, kShift)), w));
    s1 = Add(s1, Mul(_mm512_castsi512_pd(_mm512_alignr_epi64(y1, x1, kShift)), w));
  }
  // The vertical sums of two output rows from the taps + 1 ring rows they read (interleaved blocks of
  // sixteen pixels): out0 pixel i sums rows[k] * weight[k] for k < taps, out1 sums rows[k + 1] *
  // weight[k], each in tap order, so every ring row loaded serves both. One channel of a block at a
  // time, so that the four sums, the input and the two weights fit the eight registers; the bytes go
  // through a small array into the pixel words, which keep their fourth bytes.
  template <bool kLimit>
  static void SumRowPairToPixels(const double* const* rows, const double* weight, int32_t taps, int32_t count,
                                 uint32_t* out0, uint32_t* out1) {
    alignas(64) int32_t bytes[2][3][16];
    for (int32_t i = 0; i < count; i += 16) {
      for (int c = 0; c < 3; ++c) {
        const int32_t at = 3 * i + 16 * c;
        const D w = _mm512_set1_pd(weight[0]);
        const double* p = rows[0] + at;
        D a0 = Mul(Load(p), w), a1 = Mul(Load(p + 8), w);
        p = rows[1] + at;
        D x = Load(p);
        D b0 = Mul(x, w);
        if (taps > 1) a0 = Add(a0, Mul(x, _mm512_set1_pd(weight[1])));
        x = Load(p + 8);
        D b1 = Mul(x, w);
        if (taps > 1) a1 = Add(a1, Mul(x, _mm512_set1_pd(weight[1])));
        for (int32_t k = 2; k < taps; ++k) {
          p = rows[k] + at;
          const D now = _mm512_set1_pd(weight[k]), earlier = _mm512_set1_pd(weight[k - 1]);
          x = Load(p);
          a0 = Add(a0, Mul(x, now));
          b0 = Add(b0, Mul(x, earlier));
          x = Load(p + 8);
          a1 = Add(a1, Mul(x, now));
          b1 = Add(b1, Mul(x, earlier));
        }
        if (taps > 1) {
          p = rows[taps] + at;
          const D last = _mm512_set1_pd(weight[taps - 1]);
          b0 = Add(b0, Mul(Load(p), last));
          b1 = Add(b1, Mul(Load(p + 8), last));
        }
        StoreBytes<kLimit>(bytes[0][c], a0);
        StoreBytes<kLimit>(bytes[0][c] + 8, a1);
        StoreBytes<kLimit>(bytes[1][c], b0);
        StoreBytes<kLimit>(bytes[1][c] + 8, b1);
      }
      for (int32_t half = 0; half < 16 && half < count - i; half += 8) {
        MergeEight(bytes[0], half, out0 + i + half, count - i - half);
        MergeEight(bytes[1], half, out1 + i + half, count - i - half);
      }
    }
  }
  // Up to eight pixels (the first n) from their channel bytes bytes[c][half ..], fourth bytes kept.
  static void MergeEight(const int32_t (*bytes)[16], int32_t half, uint32_t* out, int32_t n) {
    __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[0] + half));
    v = _mm256_or_si256(v, _mm256_slli_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[1] + half)), 8));
    v = _mm256_or_si256(v, _mm256_slli_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[2] + half)), 16));
    const __mmask8 lanes = n >= 8 ? 0xFF : static_cast<__mmask8>((1u << n) - 1);
    const __m256i o = _mm256_maskz_loadu_epi32(lanes, out);
    v = _mm256_or_si256(v, _mm256_and_si256(o, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u))));
    _mm256_mask_storeu_epi32(out, lanes, v);
  }
  template <bool kLimit>
  static __m512i Words(D s0, D s1) {
    if (kLimit) {
      s0 = Limit(s0);
      s1 = Limit(s1);
    }
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(s0)), _mm512_cvttpd_epi32(s1), 1);
  }
};
}  // namespace

bool ConvolveHorizontal_AVX512(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                               uint32_t channels, const PixelRows& buffer) {
  return Horizontal<Avx512>(source, weights, taps, channels, buffer);
}

bool ConvolveVertical_AVX512(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                             uint32_t channels, const PixelRows& target) {
  return Vertical<Avx512>(buffer, weights, taps, channels, target);
}

bool ConvolveRun_AVX512(const PixelRows& source, const double hor[kConvolutionTaps],
                        const double ver[kConvolutionTaps], int32_t taps, uint32_t channels,
                        const PixelRows& buffer, const PixelRows& target) {
  return Run<Avx512>(source, hor, ver, taps, channels, buffer, target);
}
