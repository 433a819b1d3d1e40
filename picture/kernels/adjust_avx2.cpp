// AVX2 variants of the colour adjustment kernels (see adjust.h and the notes in adjust_simd.h): eight
// pixels per step, the 128-bit steps of adjust_simd.h for what is left.
#include <immintrin.h>

#include "adjust_simd.h"

namespace {
inline __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
// With stream set, p must be a multiple of 32, since the streaming store faults otherwise.
// MapLinesWith and InvertWith see to that by doing the first pixels of a row singly, and they
// issue the fence that orders these stores.
inline void Store8(uint32_t* p, __m256i v, bool stream) {
  if (stream)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
  else
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The lines with whole 32-bit slopes (the same products the multiply-adds form).
struct Lines8 {
  __m256i slopes, offsets;
  __m128i shift;
};

// Reads two pixels (8 bytes) and widens them to eight 32-bit lanes. The results are not yet
// limited to 0..255; the saturating packs in MapLinesBody do that.
inline __m256i LineValues2(const uint32_t* in, const Lines8& l) {
  const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)));
  return _mm256_sra_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, l.slopes), l.offsets), l.shift);
}


void MapLinesBody(const uint32_t* in, uint32_t* out, int32_t width, bool stream, const Lines8& l, int32_t* done) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    PrefetchAhead(in + x);
    // Pixels (0, 1) (2, 3) (4, 5) (6, 7) in 256-bit halves; the packs interleave them, the permutation
    // puts them back in order.
    const __m256i p01 = LineValues2(in + x, l), p23 = LineValues2(in + x + 2, l);
    const __m256i p45 = LineValues2(in + x + 4, l), p67 = LineValues2(in + x + 6, l);
    // The packs work inside each 128-bit half, so the pixels come out as 0 2 4 6 | 1 3 5 7. Their
    // saturation is also the clamp: a line value of -300 ends as 0, and 70000 becomes 32767 and
    // then 255.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67));
    Store8(out + x, _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)), stream);
  }
  *done = x;
}

int32_t Invert8(const uint32_t* in, uint32_t* out, int32_t count, bool stream) {
  const __m256i colours = _mm256_set1_epi32(0x00FFFFFF);
  int32_t x = 0;
  // Inverts and clears the fourth byte in one operation: 0x80102030 becomes 0x00EFDFCF.
  for (; x + 8 <= count; x += 8) Store8(out + x, _mm256_andnot_si256(Load8(in + x), colours), stream);
  return x;
}

// The levels of four pixels in one step of four doubles.
inline __m128i Levels4Wide(__m128i p) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m256d g = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(p, 8), byte));
  const __m256d r = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(p, 16), byte));
  const __m256d b = _mm256_cvtepi32_pd(_mm_and_si128(p, byte));
  // Green plus red first, then blue, with separate products and sums: another order or a fused
  // multiply-add rounds differently and could move a sum across an integer, away from Level1. R
  // 100, G 200, B 50 gives 162.6 + 17.7 + 0.5 = 180.8, level 180.
  const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.813), g), _mm256_mul_pd(_mm256_set1_pd(0.177), r)),
                                    _mm256_mul_pd(_mm256_set1_pd(0.01), b));
  return _mm256_cvttpd_epi32(sum);
}

int32_t Levels8Body(const uint32_t* in, int32_t width, uint32_t partial[4][256]) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    PrefetchAhead(in + x);
    Count4(Levels4Wide(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x))), partial);
    Count4(Levels4Wide(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4))), partial);
  }
  // x stays a multiple of 4, so Count4 still puts pixel x into partial x mod 4, and at most three
  // pixels are left for HistogramWith.
  for (; x + 4 <= width; x += 4) Count4(Levels4Wide(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x))), partial);
  return x;
}
}  // namespace

void MapLines_AVX2(const PixelRows& source, const PixelRows& target, const ChannelLines& lines) {
  Lines8 l;
  // Lanes run blue, green, red, fourth byte, twice for two pixels. The zero slope and offset make
  // the fourth byte 0 whatever the source holds.
  l.slopes = _mm256_setr_epi32(lines.slope[0], lines.slope[1], lines.slope[2], 0, lines.slope[0], lines.slope[1],
                               lines.slope[2], 0);
  l.offsets = _mm256_setr_epi32(lines.offset[0], lines.offset[1], lines.offset[2], 0, lines.offset[0],
                                lines.offset[1], lines.offset[2], 0);
  l.shift = _mm_cvtsi32_si128(lines.shift);
  // 32 is the alignment Store8 needs. The body advances in 32-byte steps, so the 128-bit steps
  // that follow it are still aligned for streaming.
  MapLinesWith(source, target, lines, 32, [&l](const uint32_t* in, uint32_t* out, int32_t width, bool stream) {
    int32_t done;
    MapLinesBody(in, out, width, stream, l, &done);
    return done;
  });
}

void MapChannels_AVX2(const PixelRows& source, const PixelRows& target, const ChannelTables& tables) {
  MapChannelsWith(source, target, tables, MapLines_AVX2);
}

void InvertRect_AVX2(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                     int32_t height) {
  InvertWith(source, target, left, top, width, height, 32, Invert8);
}

void LuminanceHistogram_AVX2(const PixelRows& source, uint32_t histogram[256]) {
  HistogramWith(source, histogram, Levels8Body);
}
