// The weighted blend, eight pixels per step, and the tint, four pixels per double register: the
// arithmetic of the SSE2 variants (see there), and for the usual weights a blend in 16-bit lanes (below).
// Every integer step of the blend stays within its 128-bit lane, so pixels come out in the order they
// went in.
#include <immintrin.h>

#include "blend.h"
#include "filter_simd.h"

namespace {
// Weights that fit in 16 bits: pmaddwd on (s, d) word pairs, as in the SSE2 variant.
inline __m256i BlendWords8(__m256i s, __m256i d, __m256i weights) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_unpacklo_epi8(s, d), hi = _mm256_unpackhi_epi8(s, d);
  const __m256i p0 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), weights), 10);
  const __m256i p1 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), weights), 10);
  const __m256i p2 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), weights), 10);
  const __m256i p3 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), weights), 10);
  return _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3));
}

// Weights from 0 to 8191 (0.0 to about 8.0): with w = 64 * high + low, pmaddubsw on the (s, d) byte pairs
// forms H = s * highS + d * highD and L = s * lowS + d * lowD (at most 255 * 126) in 16 bits, and
// (64 * H + L) / 1024 rounded down is (H + L / 64) / 16, each quotient rounded down. H saturates at 32767
// only where it is larger, that is where the quotient exceeds 2047 and the byte is 255 anyway.
struct ByteWeights {
  __m256i high, low;
};

inline bool FitsBytes(int32_t ws, int32_t wd) { return ws >= 0 && wd >= 0 && ws <= 8191 && wd <= 8191; }

inline __m256i Quotient16(__m256i pairs, const ByteWeights& w) {
  const __m256i high = _mm256_maddubs_epi16(pairs, w.high), low = _mm256_maddubs_epi16(pairs, w.low);
  return _mm256_srli_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(low, 6)), 4);
}

inline __m256i BlendBytes8(__m256i s, __m256i d, const ByteWeights& w) {
  return _mm256_packus_epi16(Quotient16(_mm256_unpacklo_epi8(s, d), w), Quotient16(_mm256_unpackhi_epi8(s, d), w));
}

inline __m256i BytePairs(int32_t ws, int32_t wd) {
  const char s8 = static_cast<char>(ws), d8 = static_cast<char>(wd);
  return _mm256_setr_epi8(s8, d8, s8, d8, s8, d8, 0, 0, s8, d8, s8, d8, s8, d8, 0, 0,  //
                          s8, d8, s8, d8, s8, d8, 0, 0, s8, d8, s8, d8, s8, d8, 0, 0);
}

template <bool kBytes, bool kStream>
void Blend(const PixelRows& source, int32_t ws, const PixelRows& dest, int32_t wd, const PixelRows& out) {
  const short s16 = static_cast<short>(ws), d16 = static_cast<short>(wd);
  const __m256i weights = _mm256_setr_epi16(s16, d16, s16, d16, s16, d16, 0, 0, s16, d16, s16, d16, s16, d16, 0, 0);
  const ByteWeights bytes = {BytePairs(ws >> 6, wd >> 6), BytePairs(ws & 63, wd & 63)};
  FilterPairRows<8, kStream ? 32 : 0, kLightPrefetchBytes>(
      source, dest, out,
      [&](const PixelRect& r) {
        const int32_t n = r.x1 - r.x0;
        BlendRows_C(RowView(source, r.x0, r.y0, n), ws, RowView(dest, r.x0, r.y0, n), wd, RowView(out, r.x0, r.y0, n));
      },
      [&](const uint32_t* s, const uint32_t* d, uint32_t* o) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i v = kBytes ? BlendBytes8(sp, dp, bytes) : BlendWords8(sp, dp, weights);
        if (kStream)
          _mm256_stream_si256(reinterpret_cast<__m256i*>(o), v);
        else
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v);
      });
  if (kStream) _mm_sfence();
}

inline __m256i ChannelOf(__m256i p, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(0xFF));
}

struct TintVectors {
  __m256d greyRed, greyGreen, greyBlue, tintRed, tintGreen, tintBlue, limit;
};

// Four pixels' channels (32-bit lanes) to their output pixels.
inline __m128i Tint4(__m128i r, __m128i g, __m128i b, const TintVectors& k) {
  const __m256d R = _mm256_cvtepi32_pd(r), G = _mm256_cvtepi32_pd(g), B = _mm256_cvtepi32_pd(b);
  const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(G, k.greyGreen), _mm256_mul_pd(R, k.greyRed)),
                                  _mm256_mul_pd(B, k.greyBlue));
  const __m128i red = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(u, k.tintRed), k.limit));
  const __m128i green = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(u, k.tintGreen), k.limit));
  const __m128i blue = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(u, k.tintBlue), k.limit));
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(red, 16), _mm_slli_epi32(green, 8)), blue);
}

inline __m256i Tint8(__m256i p, const TintVectors& k) {
  const __m256i r = ChannelOf(p, 16), g = ChannelOf(p, 8), b = ChannelOf(p, 0);
  const __m128i lo = Tint4(_mm256_castsi256_si128(r), _mm256_castsi256_si128(g), _mm256_castsi256_si128(b), k);
  const __m128i hi = Tint4(_mm256_extracti128_si256(r, 1), _mm256_extracti128_si256(g, 1),
                           _mm256_extracti128_si256(b, 1), k);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// The tint in integers. With the bytes kR, kG, kB of the grey base and t of a tint channel (the factors
// are those bytes / 255.0), the plain kernel's u lies within a few units in the last place of U / 255,
// U = G * kG + R * kR + B * kB, so its channel v = u * (t / 255.0) lies within 1e-12 of x = U * t / 65025.
// Where x is not a whole number its fraction is at least 1 / 65025, so v truncates to the integer
// quotient of U * t by 65025, and limiting it to 255 gives the plain byte. Only where 65025 divides U * t
// can v fall on either side of the whole number x; a vector with such a pixel takes the double way.
struct TintIntegers {
  __m256i low, weightsBR, weightsG, order;
  // Per output channel (red, green, blue): the quotient is (U * multiplier) >> 34, exact for every U
  // up to 3 * 255 * 255, with multiplier = t * 2^34 / 65025 rounded up; and 65025 divides U * t exactly
  // when U * inverse (mod 2^32) is at most limit, the divisibility test for the odd number
  // 65025 / gcd(t, 65025) (a tint byte of 0 never needs the test: every v is 0).
  __m256i multiplier[3], inverse[3], limit[3];
};

// A factor's byte, if the factor is exactly that byte / 255.0.
inline bool ByteOf(double factor, uint32_t* byte) {
  if (!(factor >= 0.0 && factor <= 1.0)) return false;
  *byte = static_cast<uint32_t>(factor * 255.0 + 0.5);
  return *byte / 255.0 == factor;
}

inline uint32_t Gcd(uint32_t a, uint32_t b) {
  while (b) {
    const uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

bool MakeTintIntegers(const TintFactors& f, TintIntegers* k) {
  uint32_t kR, kG, kB, tint[3];
  if (!ByteOf(f.greyRed, &kR) || !ByteOf(f.greyGreen, &kG) || !ByteOf(f.greyBlue, &kB) ||
      !ByteOf(f.tintRed, &tint[0]) || !ByteOf(f.tintGreen, &tint[1]) || !ByteOf(f.tintBlue, &tint[2]))
    return false;
  k->low = _mm256_set1_epi16(0xFF);
  k->weightsBR = _mm256_set1_epi32(static_cast<int32_t>(kB | kR << 16));
  k->weightsG = _mm256_set1_epi32(static_cast<int32_t>(kG));
  // After the packs, bytes k, 4 + k, 8 + k of a lane are pixel k's blue, green and red.
  k->order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                              0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  for (int c = 0; c < 3; ++c) {
    const uint64_t t = tint[c];
    k->multiplier[c] = _mm256_set1_epi64x(static_cast<int64_t>(((t << 34) + 65024) / 65025));
    uint32_t inverse = 1, limit = 0;
    if (t) {
      const uint32_t d = 65025 / Gcd(static_cast<uint32_t>(t), 65025);
      inverse = d;  // Newton's iteration doubles the correct low bits of the inverse of d each time
      for (int i = 0; i < 5; ++i) inverse *= 2 - d * inverse;
      limit = 0xFFFFFFFFu / d;
    }
    k->inverse[c] = _mm256_set1_epi32(static_cast<int32_t>(inverse));
    k->limit[c] = _mm256_set1_epi32(static_cast<int32_t>(limit));
  }
  return true;
}

inline __m256i Quotient(__m256i u, __m256i uOdd, __m256i multiplier) {
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(u, multiplier), 34);
  const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(uOdd, multiplier), 2);  // the quotient in the high half
  return _mm256_blend_epi32(even, odd, 0xAA);
}

inline __m256i Divides(__m256i u, __m256i inverse, __m256i limit) {
  const __m256i r = _mm256_mullo_epi32(u, inverse);
  return _mm256_cmpeq_epi32(_mm256_min_epu32(r, limit), r);
}

// Eight pixels in integers, or through Tint8 when one of them needs the doubles.
inline __m256i TintIntegers8(__m256i p, const TintIntegers& k, const TintVectors& kd) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i u = _mm256_add_epi32(_mm256_madd_epi16(_mm256_and_si256(p, k.low), k.weightsBR),
                                     _mm256_madd_epi16(_mm256_srli_epi16(p, 8), k.weightsG));
  const __m256i exact = _mm256_or_si256(_mm256_or_si256(Divides(u, k.inverse[0], k.limit[0]),
                                                        Divides(u, k.inverse[1], k.limit[1])),
                                        Divides(u, k.inverse[2], k.limit[2]));
  // U = 0 gives 0 in the doubles too.
  if (!_mm256_testz_si256(exact, _mm256_xor_si256(_mm256_cmpeq_epi32(u, zero), _mm256_cmpeq_epi32(zero, zero))))
    return Tint8(p, kd);
  const __m256i uOdd = _mm256_srli_epi64(u, 32);
  const __m256i red = Quotient(u, uOdd, k.multiplier[0]), green = Quotient(u, uOdd, k.multiplier[1]),
                blue = Quotient(u, uOdd, k.multiplier[2]);
  // Quotients up to 765: the unsigned pack limits them to 255.
  const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(blue, green), _mm256_packs_epi32(red, zero));
  return _mm256_shuffle_epi8(bytes, k.order);
}

template <bool kIntegers, bool kStream>
void Tint(const PixelRows& source, const TintFactors& f, const TintIntegers& ki, const PixelRows& out) {
  TintVectors k;
  k.greyRed = _mm256_set1_pd(f.greyRed);
  k.greyGreen = _mm256_set1_pd(f.greyGreen);
  k.greyBlue = _mm256_set1_pd(f.greyBlue);
  k.tintRed = _mm256_set1_pd(f.tintRed);
  k.tintGreen = _mm256_set1_pd(f.tintGreen);
  k.tintBlue = _mm256_set1_pd(f.tintBlue);
  k.limit = _mm256_set1_pd(255.0);
  FilterRectRows<8, kStream ? 32 : 0>(
      source, PixelRect{0, 0, out.width, out.height}, out,
      [&](const PixelRect& r) {
        const int32_t n = r.x1 - r.x0;
        TintRows_C(RowView(source, r.x0, r.y0, n), f, RowView(out, r.x0, r.y0, n));
      },
      [&](const uint32_t* s, uint32_t* o) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i v = kIntegers ? TintIntegers8(p, ki, k) : Tint8(p, k);
        if (kStream)
          _mm256_stream_si256(reinterpret_cast<__m256i*>(o), v);
        else
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v);
      });
  if (kStream) _mm_sfence();
}
}  // namespace

void BlendRows_AVX2(const PixelRows& source, int32_t ws, const PixelRows& dest, int32_t wd, const PixelRows& out) {
  if (!BlendFitsVectors(ws, wd)) return BlendRows_C(source, ws, dest, wd, out);
  const bool stream = StreamRect(PixelRect{0, 0, out.width, out.height});
  if (FitsBytes(ws, wd))
    stream ? Blend<true, true>(source, ws, dest, wd, out) : Blend<true, false>(source, ws, dest, wd, out);
  else
    stream ? Blend<false, true>(source, ws, dest, wd, out) : Blend<false, false>(source, ws, dest, wd, out);
}

void TintRows_AVX2(const PixelRows& source, const TintFactors& factors, const PixelRows& out) {
  TintIntegers integers;
  const bool exact = MakeTintIntegers(factors, &integers);
  const bool stream = StreamRect(PixelRect{0, 0, out.width, out.height});
  if (exact)
    stream ? Tint<true, true>(source, factors, integers, out) : Tint<true, false>(source, factors, integers, out);
  else
    stream ? Tint<false, true>(source, factors, integers, out) : Tint<false, false>(source, factors, integers, out);
}
