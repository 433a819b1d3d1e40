// Steps shared by the SSE2 and AVX2 colour adjustment kernels. Internal linkage only: the file is
// compiled once for SSE2 and once for AVX2, and the two copies must never merge.
//
// Rounding notes: the lines of FitLines are pure integer arithmetic (a product, a sum, an arithmetic
// shift, then the saturating packs limit to 0 .. 255), checked against every table entry before use.
// The luminance sums are the plain kernel's double products and sums, two or four pixels at once, and
// truncated by the same conversion.
#pragma once
#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "adjust.h"
#include "filter_simd.h"
#include "support.h"

namespace {

inline uint32_t* RowOf(const PixelRows& rows, int64_t y) {
  return reinterpret_cast<uint32_t*>(rows.top - static_cast<ptrdiff_t>(y) * rows.rowBytes);
}

// Targets of this many bytes and more are written with streaming stores (past the caches): they are far
// larger than the caches and freshly made, so ordinary stores would first read every line of them.
// Rows need whole-word pixels to reach an aligned address after a few pixels.
inline bool StreamRows(const PixelRows& t) {
  const int64_t rowBytes = t.rowBytes < 0 ? -static_cast<int64_t>(t.rowBytes) : t.rowBytes;
  return reinterpret_cast<uintptr_t>(t.top) % 4 == 0 && rowBytes % 4 == 0 && rowBytes * t.height >= (int64_t{16} << 20);
}

// The pixels from out up to the first address that is a multiple of `bytes`, at most count.
inline int32_t HeadPixels(const uint32_t* out, int32_t count, uint32_t bytes) {
  const int32_t head = static_cast<int32_t>(((bytes - reinterpret_cast<uintptr_t>(out) % bytes) % bytes) / 4);
  return head < count ? head : count;
}

inline void Store4(uint32_t* p, __m128i v, bool stream) {
  if (stream)
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  else
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The lines of four pixels: slopes holds (low, high) 16-bit pairs per channel for the multiply-adds,
// offsets the 32-bit offsets, both with a zero fourth channel.
struct Lines4 {
  __m128i slopes, offsets, shift;
};

inline Lines4 LinesFor4(const ChannelLines& lines) {
  short pairs[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    pairs[2 * c] = static_cast<short>(lines.slope[c] & 127);
    pairs[2 * c + 1] = static_cast<short>(lines.slope[c] >> 7);
  }
  Lines4 l;
  l.slopes = _mm_setr_epi16(pairs[0], pairs[1], pairs[2], pairs[3], pairs[4], pairs[5], pairs[6], pairs[7]);
  l.offsets = _mm_setr_epi32(lines.offset[0], lines.offset[1], lines.offset[2], 0);
  l.shift = _mm_cvtsi32_si128(lines.shift);
  return l;
}

// Two pixels' channels c in 16-bit lanes to their 32-bit line values, packed back to 16 bits.
inline __m128i LineValues2(__m128i c, const Lines4& l) {
  const __m128i scaled = _mm_slli_epi16(c, 7);
  const __m128i first = _mm_madd_epi16(_mm_unpacklo_epi16(c, scaled), l.slopes);
  const __m128i second = _mm_madd_epi16(_mm_unpackhi_epi16(c, scaled), l.slopes);
  return _mm_packs_epi32(_mm_sra_epi32(_mm_add_epi32(first, l.offsets), l.shift),
                         _mm_sra_epi32(_mm_add_epi32(second, l.offsets), l.shift));
}

inline __m128i MapLines4(__m128i p, const Lines4& l) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(LineValues2(_mm_unpacklo_epi8(p, zero), l), LineValues2(_mm_unpackhi_epi8(p, zero), l));
}

// One pixel through the lines, for the ends of rows.
inline uint32_t MapLine1(uint32_t p, const ChannelLines& lines) {
  uint32_t word = 0;
  for (int c = 0; c < 3; ++c) {
    const int32_t v = (lines.slope[c] * static_cast<int32_t>((p >> (8 * c)) & 0xFF) + lines.offset[c]) >> lines.shift;
    word |= static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * c);
  }
  return word;
}

// Whole rows through `body` (which returns the first column it left), the rest one pixel at a time.
// Large targets are streamed: pixels one at a time up to an address that is a multiple of `alignment`,
// then `body` and the 128-bit steps stream whole vectors, and one fence at the end.
template <class Body>
void MapLinesWith(const PixelRows& source, const PixelRows& target, const ChannelLines& lines, uint32_t alignment,
                  Body body) {
  const Lines4 l = LinesFor4(lines);
  const bool stream = StreamRows(target);
  for (int32_t i = 0; i < target.height; ++i) {
    const int32_t y = RowUpward(source, i);
    const uint32_t* in = RowOf(source, y);
    uint32_t* out = RowOf(target, y);
    const int32_t head = stream ? HeadPixels(out, target.width, alignment) : 0;
    for (int32_t x = 0; x < head; ++x) out[x] = MapLine1(in[x], lines);
    in += head;
    out += head;
    const int32_t width = target.width - head;
    int32_t x = body(in, out, width, stream);
    for (; x + 4 <= width; x += 4) {
      PrefetchAhead(in + x);
      Store4(out + x, MapLines4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), l), stream);
    }
    for (; x < width; ++x) out[x] = MapLine1(in[x], lines);
  }
  if (stream) _mm_sfence();
}

// The fast MapChannels: lines for large pictures when they exist, word tables otherwise.
template <class Lines>
void MapChannelsWith(const PixelRows& source, const PixelRows& target, const ChannelTables& tables, Lines lines) {
  ChannelLines fitted;
  if (static_cast<int64_t>(target.width) * target.height >= kFitPixels && FitLines(tables, &fitted))
    lines(source, target, fitted);
  else
    MapWords(source, target, tables);
}

// The inverted rectangle, clipped as the plain kernel clips it; `body` does whole vectors of a row. A
// large target is streamed as in MapLinesWith.
template <class Body>
void InvertWith(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                int32_t height, uint32_t alignment, Body body) {
  int64_t right = static_cast<int64_t>(left) + width, bottom = static_cast<int64_t>(top) + height;
  const int64_t x0 = left < 0 ? 0 : left, y0 = top < 0 ? 0 : top;
  if (right > target.width) right = target.width;
  if (bottom > target.height) bottom = target.height;
  if (x0 >= right) return;
  const bool stream = StreamRows(target);
  const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
  for (int64_t i = y0; i < bottom; ++i) {
    const int64_t y = RowUpward(source, y0, bottom, i);
    const uint32_t* in = RowOf(source, y) + x0;
    uint32_t* out = RowOf(target, y) + x0;
    int32_t count = static_cast<int32_t>(right - x0);
    const int32_t head = stream ? HeadPixels(out, count, alignment) : 0;
    for (int32_t x = 0; x < head; ++x) out[x] = ~in[x] & 0x00FFFFFFu;
    in += head;
    out += head;
    count -= head;
    int32_t x = body(in, out, count, stream);
    for (; x + 4 <= count; x += 4)
      Store4(out + x, _mm_andnot_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), colours), stream);
    for (; x < count; ++x) out[x] = ~in[x] & 0x00FFFFFFu;
  }
  if (stream) _mm_sfence();
}

// Luminance levels into four partial histograms; `body` does whole vectors of a row and counts pixel
// x into partial x mod 4.
inline int32_t Level1(uint32_t p) {
  const double g = 0.813 * static_cast<double>((p >> 8) & 0xFF), r = 0.177 * static_cast<double>((p >> 16) & 0xFF),
               b = 0.01 * static_cast<double>(p & 0xFF);
  return static_cast<int32_t>(g + r + b);
}

template <class Body>
void HistogramWith(const PixelRows& source, uint32_t histogram[256], Body body) {
  uint32_t partial[4][256] = {};
  for (int32_t i = 0; i < source.height; ++i) {
    const uint32_t* in = RowOf(source, RowUpward(source, i));
    int32_t x = body(in, source.width, partial);
    for (; x < source.width; ++x) ++partial[x & 3][Level1(in[x])];
  }
  for (int v = 0; v < 256; ++v) histogram[v] += partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v];
}

// The levels of four pixels, two at a time in double precision.
inline __m128i Levels4(__m128i p) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), byte), r = _mm_and_si128(_mm_srli_epi32(p, 16), byte),
                b = _mm_and_si128(p, byte);
  const __m128d wg = _mm_set1_pd(0.813), wr = _mm_set1_pd(0.177), wb = _mm_set1_pd(0.01);
  const __m128d low = _mm_add_pd(_mm_add_pd(_mm_mul_pd(wg, _mm_cvtepi32_pd(g)), _mm_mul_pd(wr, _mm_cvtepi32_pd(r))),
                                 _mm_mul_pd(wb, _mm_cvtepi32_pd(b)));
  const __m128i g2 = _mm_srli_si128(g, 8), r2 = _mm_srli_si128(r, 8), b2 = _mm_srli_si128(b, 8);
  const __m128d high = _mm_add_pd(_mm_add_pd(_mm_mul_pd(wg, _mm_cvtepi32_pd(g2)), _mm_mul_pd(wr, _mm_cvtepi32_pd(r2))),
                                  _mm_mul_pd(wb, _mm_cvtepi32_pd(b2)));
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
}

inline void Count4(__m128i levels, uint32_t partial[4][256]) {
  ++partial[0][_mm_cvtsi128_si32(levels)];
  ++partial[1][_mm_cvtsi128_si32(_mm_shuffle_epi32(levels, 0x55))];
  ++partial[2][_mm_cvtsi128_si32(_mm_shuffle_epi32(levels, 0xAA))];
  ++partial[3][_mm_cvtsi128_si32(_mm_shuffle_epi32(levels, 0xFF))];
}

}  // namespace
