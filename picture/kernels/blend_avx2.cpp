// The weighted blend, eight pixels per step, and the tint, four pixels per double register: the
// arithmetic of the SSE2 variants (see there). Every integer step of the blend stays within its 128-bit
// lane, so pixels come out in the order they went in.
#include <immintrin.h>

#include "blend.h"
#include "filter_simd.h"

namespace {
template <bool kNegative>
inline __m256i Quotient(__m256i sum) {
  if (kNegative) sum = _mm256_add_epi32(sum, _mm256_and_si256(_mm256_srai_epi32(sum, 31), _mm256_set1_epi32(1023)));
  return _mm256_srai_epi32(sum, 10);
}

template <bool kNegative>
inline __m256i Blend8(__m256i s, __m256i d, __m256i weights) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_unpacklo_epi8(s, d), hi = _mm256_unpackhi_epi8(s, d);
  const __m256i p0 = Quotient<kNegative>(_mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), weights));
  const __m256i p1 = Quotient<kNegative>(_mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), weights));
  const __m256i p2 = Quotient<kNegative>(_mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), weights));
  const __m256i p3 = Quotient<kNegative>(_mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), weights));
  return _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3));
}

template <bool kNegative, bool kStream>
void Blend(const PixelRows& source, int32_t ws, const PixelRows& dest, int32_t wd, const PixelRows& out) {
  const short s16 = static_cast<short>(ws), d16 = static_cast<short>(wd);
  const __m256i weights = _mm256_setr_epi16(s16, d16, s16, d16, s16, d16, 0, 0, s16, d16, s16, d16, s16, d16, 0, 0);
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* s = source.Row(y);
    const uint32_t* d = dest.Row(y);
    uint32_t* o = out.Row(y);
    const RowSplit split = SplitRow(o, 0, out.width, 8, kStream ? 32 : 0);
    if (split.head) BlendRows_C(RowView(source, 0, y, split.head), ws, RowView(dest, 0, y, split.head), wd,
                                RowView(out, 0, y, split.head));
    int32_t x = split.head;
    for (const int32_t end = x + split.body; x < end; x += 8) {
      const __m256i v = Blend8<kNegative>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x)), weights);
      if (kStream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(o + x), v);
      else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + x), v);
    }
    if (split.tail) BlendRows_C(RowView(source, x, y, split.tail), ws, RowView(dest, x, y, split.tail), wd,
                                RowView(out, x, y, split.tail));
  }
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

template <bool kStream>
void Tint(const PixelRows& source, const TintFactors& f, const PixelRows& out) {
  TintVectors k;
  k.greyRed = _mm256_set1_pd(f.greyRed);
  k.greyGreen = _mm256_set1_pd(f.greyGreen);
  k.greyBlue = _mm256_set1_pd(f.greyBlue);
  k.tintRed = _mm256_set1_pd(f.tintRed);
  k.tintGreen = _mm256_set1_pd(f.tintGreen);
  k.tintBlue = _mm256_set1_pd(f.tintBlue);
  k.limit = _mm256_set1_pd(255.0);
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* o = out.Row(y);
    const RowSplit split = SplitRow(o, 0, out.width, 8, kStream ? 32 : 0);
    if (split.head) TintRows_C(RowView(source, 0, y, split.head), f, RowView(out, 0, y, split.head));
    int32_t x = split.head;
    for (const int32_t end = x + split.body; x < end; x += 8) {
      const __m256i v = Tint8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), k);
      if (kStream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(o + x), v);
      else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + x), v);
    }
    if (split.tail) TintRows_C(RowView(source, x, y, split.tail), f, RowView(out, x, y, split.tail));
  }
  if (kStream) _mm_sfence();
}
}  // namespace

void BlendRows_AVX2(const PixelRows& source, int32_t ws, const PixelRows& dest, int32_t wd, const PixelRows& out) {
  if (!BlendFitsVectors(ws, wd)) return BlendRows_C(source, ws, dest, wd, out);
  const bool negative = ws < 0 || wd < 0;
  const bool stream = StreamRect(PixelRect{0, 0, out.width, out.height});
  if (negative)
    stream ? Blend<true, true>(source, ws, dest, wd, out) : Blend<true, false>(source, ws, dest, wd, out);
  else
    stream ? Blend<false, true>(source, ws, dest, wd, out) : Blend<false, false>(source, ws, dest, wd, out);
}

void TintRows_AVX2(const PixelRows& source, const TintFactors& factors, const PixelRows& out) {
  if (StreamRect(PixelRect{0, 0, out.width, out.height}))
    Tint<true>(source, factors, out);
  else
    Tint<false>(source, factors, out);
}
