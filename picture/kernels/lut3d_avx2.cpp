// The 3D lookup in two stages over blocks of a row.
//
// Stage 1, sixteen pixels per register in 16-bit lanes: lattice indices and remainders, the tetrahedron
// by the strict comparisons of the table of cases (comparing remainders compares the fractions
// remainder / 17.0), and from them where the four corner entries and the weights lie (lut3d_stages.h).
//
// Stage 2, one pixel per register: the lanes hold the output components 0, 1, 2 (and a fourth that is
// thrown away), so each component is ((w0 * C000 + w1 * C1) + w2 * C2) + w3 * C111 in the plain order;
// the sums of four pixels then become bytes together, straight from the registers. Each weight pair is
// read with one load and its two weights spread over the lanes by in-lane shuffles, which measured
// faster than four broadcast loads.
//
// On large rectangles stage 2 reads a copy of the table with each entry padded to 32 bytes:
// the reads, most of which miss the first-level cache, then never straddle two cache lines, which
// measured about a tenth faster overall. (Keeping an entry and its blue neighbour in one line, twice the
// size, measured slower: fewer of the reads hit the first-level cache.)
#include <immintrin.h>

#include "filter_simd.h"
#include "lut3d.h"
#include "lut3d_stages.h"

namespace {
using namespace lut3d_stages;

struct Axis {
  __m256i remainder, offset, step;  // offset and step in doubles; step 0 on the last used point
};

inline Axis AxisOf(__m256i value, int16_t stride) {
  Axis a;
  const __m256i lower = _mm256_mulhi_epu16(value, _mm256_set1_epi16(kOneSeventeenth));
  a.remainder = _mm256_sub_epi16(value, _mm256_mullo_epi16(lower, _mm256_set1_epi16(17)));
  a.offset = _mm256_mullo_epi16(lower, _mm256_set1_epi16(stride));
  a.step = _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(kLutLastUsedPoint), lower),
                            _mm256_set1_epi16(stride));
  return a;
}

// The 16-bit lanes of low and high as pairs (low, high) in 32-bit words, for pixels 0 to 15. The packs of
// stage 1 leave pixels 0-3 and 8-11 in the lower 128-bit lane, 4-7 and 12-15 in the upper one, so the
// unpacks, which work within the lanes, put the pairs in pixel order.
inline void StorePairs(uint32_t* out, __m256i low, __m256i high) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(low, high));
  _mm256_store_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_unpackhi_epi16(low, high));
}

// Sixteen pixels per step, in 16-bit lanes; the corner indices for a table of entries `strides` apart.
template <int16_t kRed, int16_t kGreen, int16_t kBlue>
inline void Stage1(const uint32_t* s, int32_t count, Block& b) {
  const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi16(0xFF);
  for (int32_t i = 0; i < count; i += 16) {
    PrefetchAhead(s + i);
    const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
    const __m256i greenBlue = _mm256_packus_epi32(_mm256_blend_epi16(p0, zero, 0xAA), _mm256_blend_epi16(p1, zero, 0xAA));
    const __m256i fourthRed = _mm256_packus_epi32(_mm256_srli_epi32(p0, 16), _mm256_srli_epi32(p1, 16));
    const Axis r = AxisOf(_mm256_and_si256(fourthRed, byte), kRed);
    const Axis g = AxisOf(_mm256_srli_epi16(greenBlue, 8), kGreen);
    const Axis bl = AxisOf(_mm256_and_si256(greenBlue, byte), kBlue);
    const __m256i rg = _mm256_cmpgt_epi16(r.remainder, g.remainder);   // fr > fg
    const __m256i gb = _mm256_cmpgt_epi16(g.remainder, bl.remainder);  // fg > fb
    const __m256i rb = _mm256_cmpgt_epi16(r.remainder, bl.remainder);  // fr > fb
    const __m256i bg = _mm256_cmpgt_epi16(bl.remainder, g.remainder);  // fb > fg
    const __m256i br = _mm256_cmpgt_epi16(bl.remainder, r.remainder);  // fb > fr
    // The first axis of the tetrahedron: red in rows 1 and 2 of the table of cases, blue in rows 3
    // and 4, green in rows 5 and 6. The last axis: blue in rows 1 and 6, green in 2 and 3, red in 4 and 5.
    const __m256i firstRed = _mm256_and_si256(rg, _mm256_or_si256(gb, rb));
    const __m256i firstBlue = _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(gb, rb), rg),
                                              _mm256_andnot_si256(rg, bg));
    const __m256i lastGreen = _mm256_andnot_si256(gb, rg);
    const __m256i lastRed = _mm256_andnot_si256(rg, _mm256_or_si256(bg, br));
    const __m256i firstStep = _mm256_blendv_epi8(_mm256_blendv_epi8(g.step, bl.step, firstBlue), r.step, firstRed);
    const __m256i lastStep = _mm256_blendv_epi8(_mm256_blendv_epi8(bl.step, g.step, lastGreen), r.step, lastRed);
    const __m256i c000 = _mm256_add_epi16(_mm256_add_epi16(r.offset, g.offset), bl.offset);
    const __m256i c111 = _mm256_add_epi16(c000, _mm256_add_epi16(_mm256_add_epi16(r.step, g.step), bl.step));
    StorePairs(b.words + kCorners01 + i, c000, _mm256_add_epi16(c000, firstStep));
    StorePairs(b.words + kCorners23 + i, _mm256_sub_epi16(c111, lastStep), c111);
    // Remainders in falling order, and the weight pairs [high * 17 + middle] and [middle * 17 + low].
    const __m256i high = _mm256_max_epi16(_mm256_max_epi16(r.remainder, g.remainder), bl.remainder);
    const __m256i low = _mm256_min_epi16(_mm256_min_epi16(r.remainder, g.remainder), bl.remainder);
    const __m256i middle = _mm256_sub_epi16(
        _mm256_add_epi16(_mm256_add_epi16(r.remainder, g.remainder), bl.remainder), _mm256_add_epi16(high, low));
    const __m256i pairRow = _mm256_set1_epi16(kPairRow);
    StorePairs(b.words + kWeights + i, _mm256_add_epi16(_mm256_mullo_epi16(high, pairRow), _mm256_add_epi16(middle, middle)),
               _mm256_add_epi16(_mm256_mullo_epi16(middle, pairRow), _mm256_add_epi16(low, low)));
  }
}

// A corner's entry: an aligned load from the repacked table, else an unaligned one from the caller's.
template <bool kPacked>
inline __m256d Load(const double* entry) {
  return kPacked ? _mm256_load_pd(entry) : _mm256_loadu_pd(entry);
}

// The sum of the four terms of the pixel whose first word `words` points at.
template <bool kPacked>
inline __m256d Sum(const double* table, const uint32_t* words) {
  const uint32_t corners01 = words[kCorners01], corners23 = words[kCorners23], weights = words[kWeights];
  const __m256d lead = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(LeadWeights(weights)));
  const __m256d trail = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(TrailWeights(weights)));
  __m256d v = _mm256_mul_pd(_mm256_permute_pd(lead, 0x0), Load<kPacked>(table + Low(corners01)));
  v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_permute_pd(lead, 0xF), Load<kPacked>(table + High(corners01))));
  v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_permute_pd(trail, 0x0), Load<kPacked>(table + Low(corners23))));
  return _mm256_add_pd(v, _mm256_mul_pd(_mm256_permute_pd(trail, 0xF), Load<kPacked>(table + High(corners23))));
}

// Stage 2, four pixels per step. To bytes: min(255.0, v) keeps NaN (minpd answers its second operand
// when one is NaN), truncation turns NaN and values below -2^31 into -2^31, and the saturating packs take
// everything below 0 to 0, as the plain conversion does. count is a multiple of 4.
template <bool kStream, bool kPacked>
inline void Stage2(const double* table, const Block& b, int32_t count, uint32_t* t) {
  const __m256d limit = _mm256_set1_pd(255.0);
  // After the packs, bytes 4k, 4k + 1, 4k + 2 are pixel k's red, green and blue: into the order blue,
  // green, red, zero of each word.
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
  const uint32_t* words = b.words;
  for (const uint32_t* end = t + count; t != end; t += 4, words += 4) {
    const __m128i p0 = _mm256_cvttpd_epi32(_mm256_min_pd(limit, Sum<kPacked>(table, words)));
    const __m128i p1 = _mm256_cvttpd_epi32(_mm256_min_pd(limit, Sum<kPacked>(table, words + 1)));
    const __m128i p2 = _mm256_cvttpd_epi32(_mm256_min_pd(limit, Sum<kPacked>(table, words + 2)));
    const __m128i p3 = _mm256_cvttpd_epi32(_mm256_min_pd(limit, Sum<kPacked>(table, words + 3)));
    const __m128i bytes = _mm_shuffle_epi8(_mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)), order);
    if (kStream)
      _mm_stream_si128(reinterpret_cast<__m128i*>(t), bytes);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t), bytes);
  }
}

// The used lattice points 0 to 15 of each axis, each entry's three components padded to four doubles so
// that every corner is one aligned 32-byte load that never straddles two cache lines.
enum { kPackedPoints = kLutLastUsedPoint + 1, kPackedEntries = kPackedPoints * kPackedPoints * kPackedPoints };
const int16_t kPackedBlue = 4, kPackedGreen = kPackedPoints * 4, kPackedRed = kPackedPoints * kPackedPoints * 4;
// Below this many pixels, packing the table costs more than it saves.
const int64_t kPackPixels = 1 << 16;

void Pack(const double* table, double* packed) {
  for (int r = 0; r < kPackedPoints; ++r)
    for (int g = 0; g < kPackedPoints; ++g)
      for (int b = 0; b < kPackedPoints; ++b) {
        const double* from = table + LutEntry(r, g, b, 0);
        double* to = packed + ((r * kPackedPoints + g) * kPackedPoints + b) * 4;
        to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0.0;
      }
}

template <bool kStream, bool kPacked>
void Run(const PixelRows& source, const double table[kLutEntries], const double* lookup, const PixelRect& rect,
         const PixelRows& target) {
  Block block;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    const RowSplit split = SplitRow(t, rect.x0, rect.x1, 16, kStream ? 16 : 0);
    if (y + 1 < rect.y1) PrefetchRowStart(source.Row(y + 1) + rect.x0);
    int32_t x = rect.x0;
    if (split.head) Lut3DRows_C(source, table, RowRect(x, y, split.head), target);
    x += split.head;
    for (const int32_t end = x + split.body; x < end;) {
      const int32_t n = end - x < kBlock ? end - x : kBlock;
      if (kPacked)
        Stage1<kPackedRed, kPackedGreen, kPackedBlue>(s + x, n, block);
      else
        Stage1<kStrideRed, kStrideGreen, kStrideBlue>(s + x, n, block);
      Stage2<kStream, kPacked>(lookup, block, n, t + x);
      x += n;
    }
    if (split.tail) Lut3DRows_C(source, table, RowRect(x, y, split.tail), target);
  }
  if (kStream) _mm_sfence();
}
}  // namespace

void Lut3DRows_AVX2(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                    const PixelRows& target) {
  if (static_cast<int64_t>(rect.x1 - rect.x0) * (rect.y1 - rect.y0) >= kPackPixels) {
    // 128 KiB: too much for the stack of a host thread, so it is kept in the plug-in's own memory. The
    // plug-ins run on the host's thread only and a run never returns to the host before it ends, so
    // one copy serves every run.
    alignas(32) static double packed[kPackedEntries * 4];
    Pack(table, packed);
    if (StreamRect(rect))
      Run<true, true>(source, table, packed, rect, target);
    else
      Run<false, true>(source, table, packed, rect, target);
  } else {
    Run<false, false>(source, table, table, rect, target);
  }
}
