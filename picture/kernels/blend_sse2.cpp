// The weighted blend and the tint, four pixels per step.
//
// Blend: source and dest bytes are interleaved into (s, d) pairs of 16-bit words, and pmaddwd with the
// pair (ws, wd) forms s * ws + d * wd exactly in 32 bits (16-bit weights, 8-bit channels), the fourth
// byte's pair weighted (0, 0). The arithmetic shift divides by 1024 rounding down, where the plain code
// truncates toward zero; the two differ only for negative sums, which clamp to 0 either way.
// |quotient| < 16400 packs into 16 bits without saturating, and packing to unsigned bytes clamps to
// 0..255 as the plain code does.
//
// Tint: the plain code's doubles, two pixels per register, in the same order; min(v, 255.0) and
// truncation give its bytes (no value is negative or NaN: factors and channels are not).
#include <emmintrin.h>

#include "blend.h"
#include "filter_simd.h"

namespace {
inline __m128i Blend4(__m128i s, __m128i d, __m128i weights) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(s, d), hi = _mm_unpackhi_epi8(s, d);
  const __m128i p0 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), weights), 10);
  const __m128i p1 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), weights), 10);
  const __m128i p2 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), weights), 10);
  const __m128i p3 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), weights), 10);
  return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
}

template <bool kStream>
void Blend(const PixelRows& source, int32_t ws, const PixelRows& dest, int32_t wd, const PixelRows& out) {
  const short s16 = static_cast<short>(ws), d16 = static_cast<short>(wd);
  const __m128i weights = _mm_setr_epi16(s16, d16, s16, d16, s16, d16, 0, 0);
  FilterPairRows<4, kStream ? 16 : 0, kLightPrefetchBytes>(
      source, dest, out,
      [&](const PixelRect& r) {
        const int32_t n = r.x1 - r.x0;
        BlendRows_C(RowView(source, r.x0, r.y0, n), ws, RowView(dest, r.x0, r.y0, n), wd, RowView(out, r.x0, r.y0, n));
      },
      [&weights](const uint32_t* s, const uint32_t* d, uint32_t* o) {
        const __m128i v = Blend4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)), weights);
        if (kStream)
          _mm_stream_si128(reinterpret_cast<__m128i*>(o), v);
        else
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      });
  if (kStream) _mm_sfence();
}

// Channels of four pixels as 32-bit lanes.
inline __m128i ChannelOf(__m128i p, int shift) {
  return _mm_and_si128(_mm_srli_epi32(p, shift), _mm_set1_epi32(0xFF));
}

struct TintVectors {
  __m128d greyRed, greyGreen, greyBlue, tintRed, tintGreen, tintBlue, limit;
};

// Two pixels (the low two lanes of r, g, b) to their three output channels as 32-bit lanes 0 and 1.
inline void Tint2(__m128i r, __m128i g, __m128i b, const TintVectors& k, __m128i* outR, __m128i* outG,
                  __m128i* outB) {
  const __m128d R = _mm_cvtepi32_pd(r), G = _mm_cvtepi32_pd(g), B = _mm_cvtepi32_pd(b);
  const __m128d u = _mm_add_pd(_mm_add_pd(_mm_mul_pd(G, k.greyGreen), _mm_mul_pd(R, k.greyRed)),
                               _mm_mul_pd(B, k.greyBlue));
  *outR = _mm_cvttpd_epi32(_mm_min_pd(_mm_mul_pd(u, k.tintRed), k.limit));
  *outG = _mm_cvttpd_epi32(_mm_min_pd(_mm_mul_pd(u, k.tintGreen), k.limit));
  *outB = _mm_cvttpd_epi32(_mm_min_pd(_mm_mul_pd(u, k.tintBlue), k.limit));
}

inline __m128i Tint4(__m128i p, const TintVectors& k) {
  const __m128i r = ChannelOf(p, 16), g = ChannelOf(p, 8), b = ChannelOf(p, 0);
  __m128i r0, g0, b0, r1, g1, b1;
  Tint2(r, g, b, k, &r0, &g0, &b0);
  Tint2(_mm_srli_si128(r, 8), _mm_srli_si128(g, 8), _mm_srli_si128(b, 8), k, &r1, &g1, &b1);
  const __m128i red = _mm_unpacklo_epi64(r0, r1), green = _mm_unpacklo_epi64(g0, g1),
                blue = _mm_unpacklo_epi64(b0, b1);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(red, 16), _mm_slli_epi32(green, 8)), blue);
}

template <bool kStream>
void Tint(const PixelRows& source, const TintFactors& f, const PixelRows& out) {
  TintVectors k;
  k.greyRed = _mm_set1_pd(f.greyRed);
  k.greyGreen = _mm_set1_pd(f.greyGreen);
  k.greyBlue = _mm_set1_pd(f.greyBlue);
  k.tintRed = _mm_set1_pd(f.tintRed);
  k.tintGreen = _mm_set1_pd(f.tintGreen);
  k.tintBlue = _mm_set1_pd(f.tintBlue);
  k.limit = _mm_set1_pd(255.0);
  FilterRectRows<4, kStream ? 16 : 0>(
      source, PixelRect{0, 0, out.width, out.height}, out,
      [&](const PixelRect& r) {
        const int32_t n = r.x1 - r.x0;
        TintRows_C(RowView(source, r.x0, r.y0, n), f, RowView(out, r.x0, r.y0, n));
      },
      [&k](const uint32_t* s, uint32_t* o) {
        const __m128i v = Tint4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), k);
        if (kStream)
          _mm_stream_si128(reinterpret_cast<__m128i*>(o), v);
        else
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      });
  if (kStream) _mm_sfence();
}
}  // namespace

void BlendRows_SSE2(const PixelRows& source, int32_t ws, const PixelRows& dest, int32_t wd, const PixelRows& out) {
  if (!BlendFitsVectors(ws, wd)) return BlendRows_C(source, ws, dest, wd, out);
  if (StreamRect(PixelRect{0, 0, out.width, out.height}))
    Blend<true>(source, ws, dest, wd, out);
  else
    Blend<false>(source, ws, dest, wd, out);
}

void TintRows_SSE2(const PixelRows& source, const TintFactors& factors, const PixelRows& out) {
  if (StreamRect(PixelRect{0, 0, out.width, out.height}))
    Tint<true>(source, factors, out);
  else
    Tint<false>(source, factors, out);
}
