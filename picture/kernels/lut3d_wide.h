// The AVX2 3D lookup in two stages over blocks of a row, shared with the AVX-512 variant, which brings
// a wider stage 1 of its own (Kernel::Stage1<kPacked>(pixels, count, block) below).
//
// Stage 1, sixteen pixels per register in 16-bit lanes: lattice indices and remainders, the tetrahedron
// by the strict comparisons of the table of cases (comparing remainders compares the fractions
// remainder / 17.0), and from them where the corner entries and the weight pairs lie.
//
// Stage 2, one pixel per register: the lanes hold the output components 0, 1, 2 (and a fourth that is
// thrown away), so each component is ((w0 * C000 + w1 * C1) + w2 * C2) + w3 * C111 in the plain order;
// the sums of four pixels then become bytes together, straight from the registers.
//
// On large rectangles stage 2 reads a copy of the table with each entry padded to 32 bytes, so that the
// reads, most of which miss the first-level cache, never straddle two cache lines, and with lattice
// point 16 of each axis a copy of point 15, so that the upper neighbour is always one fixed step away
// and C111 is C000 plus a constant. (Keeping an entry and its blue neighbour in one line, twice the
// size, measured slower: fewer reads hit the first-level cache.) Small rectangles read the caller's
// table, whose points 16 and 17 must not be read: there the step is 0 on point 15 and stage 1 hands
// over C111 too.
#pragma once
#include <immintrin.h>

#include "filter_simd.h"
#include "lut3d.h"
#include "lut3d_stages.h"

// Everything here has internal linkage: the file is compiled with AVX2 and with AVX-512 code generation.
namespace lut3d_wide {
namespace {
using namespace lut3d_stages;

// What stage 1 hands to stage 2: three rows of kBlock pairs of 16-bit halves, one pair per pixel, which
// stage 2 reads one half at a time: in row kCorners01 C000 and C1, in row kCorners23 C2 and where the
// lead weight pair lies in kLutPairWeights (in bytes), in row kWeights where the trail pair lies and
// (caller's table only) C111. Corners are in doubles.
struct HalfBlock {
  alignas(64) uint16_t halves[3 * kBlock * 2];
};

// The padded copy: points 0 to 16 per axis, four doubles per entry.
enum { kPackedPoints = kLutLastUsedPoint + 2, kPackedEntries = kPackedPoints * kPackedPoints * kPackedPoints };
const int16_t kPackedBlue = 4, kPackedGreen = kPackedPoints * 4, kPackedRed = kPackedPoints * kPackedPoints * 4;
const int kPackedDiagonal = kPackedRed + kPackedGreen + kPackedBlue;  // C111 - C000 in the copy
// Below this many pixels, packing the table costs more than it saves.
const int64_t kPackPixels = 1 << 16;

struct Axis {
  __m256i lower, remainder;
};

inline Axis AxisOf(__m256i value) {
  Axis a;
  a.lower = _mm256_mulhi_epu16(value, _mm256_set1_epi16(kOneSeventeenth));
  a.remainder = _mm256_sub_epi16(value, _mm256_mullo_epi16(a.lower, _mm256_set1_epi16(17)));
  return a;
}

// The step to the upper neighbour, in doubles: stride, or 0 on the last used point of the caller's table.
template <bool kPacked>
inline __m256i StepOf(const Axis& a, int16_t stride) {
  if (kPacked) return _mm256_set1_epi16(stride);
  return _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(kLutLastUsedPoint), a.lower), _mm256_set1_epi16(stride));
}

// The 16-bit lanes of low and high as pairs (low, high) in 32-bit words, for pixels 0 to 15. The packs of
// stage 1 leave pixels 0-3 and 8-11 in the lower 128-bit lane, 4-7 and 12-15 in the upper one, so the
// unpacks, which work within the lanes, put the pairs in pixel order.
inline void StorePairs(uint16_t* out, __m256i low, __m256i high) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(low, high));
  _mm256_store_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_unpackhi_epi16(low, high));
}

// Pixels first to count - 1 of s into b, sixteen per step, in 16-bit lanes.
template <bool kPacked>
inline void Stage1(const uint32_t* s, int32_t first, int32_t count, HalfBlock& b) {
  const int16_t kRed = kPacked ? kPackedRed : kStrideRed, kGreen = kPacked ? kPackedGreen : kStrideGreen,
                kBlue = kPacked ? kPackedBlue : kStrideBlue;
  const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi16(0xFF);
  for (int32_t i = first; i < count; i += 16) {
    PrefetchAhead(s + i);
    const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
    const __m256i greenBlue = _mm256_packus_epi32(_mm256_blend_epi16(p0, zero, 0xAA), _mm256_blend_epi16(p1, zero, 0xAA));
    const __m256i fourthRed = _mm256_packus_epi32(_mm256_srli_epi32(p0, 16), _mm256_srli_epi32(p1, 16));
    const Axis r = AxisOf(_mm256_and_si256(fourthRed, byte));
    const Axis g = AxisOf(_mm256_srli_epi16(greenBlue, 8));
    const Axis bl = AxisOf(_mm256_and_si256(greenBlue, byte));
    const __m256i rg = _mm256_cmpgt_epi16(r.remainder, g.remainder);   // fr > fg
    const __m256i gb = _mm256_cmpgt_epi16(g.remainder, bl.remainder);  // fg > fb
    const __m256i rb = _mm256_cmpgt_epi16(r.remainder, bl.remainder);  // fr > fb
    const __m256i bg = _mm256_cmpgt_epi16(bl.remainder, g.remainder);  // fb > fg
    const __m256i br = _mm256_cmpgt_epi16(bl.remainder, r.remainder);  // fb > fr
    // The first axis of the tetrahedron: red in rows 1 and 2 of the table of cases (fr above both
    // others), blue in rows 3 and 4 (fb above fg and not below fr), green in rows 5 and 6. The last
    // axis: blue in rows 1 and 6, green in 2 and 3, red in 4 and 5.
    const __m256i firstRed = _mm256_and_si256(rg, rb);
    const __m256i firstBlue = _mm256_andnot_si256(rb, bg);
    const __m256i lastGreen = _mm256_andnot_si256(gb, rg);
    const __m256i lastRed = _mm256_andnot_si256(rg, _mm256_or_si256(bg, br));
    const __m256i stepRed = StepOf<kPacked>(r, kRed), stepGreen = StepOf<kPacked>(g, kGreen),
                  stepBlue = StepOf<kPacked>(bl, kBlue);
    const __m256i firstStep = _mm256_blendv_epi8(_mm256_blendv_epi8(stepGreen, stepBlue, firstBlue), stepRed, firstRed);
    const __m256i lastStep = _mm256_blendv_epi8(_mm256_blendv_epi8(stepBlue, stepGreen, lastGreen), stepRed, lastRed);
    const __m256i c000 = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(r.lower, _mm256_set1_epi16(kRed)), _mm256_mullo_epi16(g.lower, _mm256_set1_epi16(kGreen))),
        _mm256_mullo_epi16(bl.lower, _mm256_set1_epi16(kBlue)));
    const __m256i diagonal =
        kPacked ? _mm256_set1_epi16(kPackedDiagonal) : _mm256_add_epi16(_mm256_add_epi16(stepRed, stepGreen), stepBlue);
    const __m256i c111 = _mm256_add_epi16(c000, diagonal);
    // Remainders in falling order, by a sorting network.
    const __m256i maxRedGreen = _mm256_max_epi16(r.remainder, g.remainder);
    const __m256i minRedGreen = _mm256_min_epi16(r.remainder, g.remainder);
    const __m256i high = _mm256_max_epi16(maxRedGreen, bl.remainder), low = _mm256_min_epi16(minRedGreen, bl.remainder);
    const __m256i middle = _mm256_max_epi16(minRedGreen, _mm256_min_epi16(maxRedGreen, bl.remainder));
    // Where the weight pairs lie in kLutPairWeights, in bytes: [high][middle] and the trail pair of
    // [middle][low].
    const __m256i middleColumn = _mm256_slli_epi16(middle, 5);
    const __m256i lead = _mm256_or_si256(_mm256_slli_epi16(high, 10), middleColumn);
    const __m256i trail =
        _mm256_add_epi16(_mm256_or_si256(_mm256_slli_epi16(middleColumn, 5), _mm256_slli_epi16(low, 5)), _mm256_set1_epi16(16));
    StorePairs(b.halves + 2 * (kCorners01 + i), c000, _mm256_add_epi16(c000, firstStep));
    StorePairs(b.halves + 2 * (kCorners23 + i), _mm256_sub_epi16(c111, lastStep), lead);
    StorePairs(b.halves + 2 * (kWeights + i), trail, c111);
  }
}

// A corner's entry: an aligned load from the padded copy, else an unaligned one from the caller's table.
template <bool kPacked>
inline __m256d Load(const double* entry) {
  return kPacked ? _mm256_load_pd(entry) : _mm256_loadu_pd(entry);
}

// The sum of the four terms of the pixel whose first half `halves` points at. Each index is a load of
// its own, with no shifts or masks. Each weight pair is read with one load and its two weights spread
// over the lanes by in-lane shuffles (one load per weight measured slower).
template <bool kPacked>
inline __m256d Sum(const double* table, const uint16_t* halves) {
  const double* c000 = table + halves[2 * kCorners01];
  const double* c111 = kPacked ? c000 + kPackedDiagonal : table + halves[2 * kWeights + 1];
  const char* weights = reinterpret_cast<const char*>(&kLutPairWeights);
  const __m256d lead = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(weights + halves[2 * kCorners23 + 1]));
  const __m256d trail = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(weights + halves[2 * kWeights]));
  __m256d v = _mm256_mul_pd(_mm256_permute_pd(lead, 0x0), Load<kPacked>(c000));
  v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_permute_pd(lead, 0xF), Load<kPacked>(table + halves[2 * kCorners01 + 1])));
  v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_permute_pd(trail, 0x0), Load<kPacked>(table + halves[2 * kCorners23])));
  return _mm256_add_pd(v, _mm256_mul_pd(_mm256_permute_pd(trail, 0xF), Load<kPacked>(c111)));
}

// Stage 2, four pixels per step. To bytes: min(255.0, v) keeps NaN (minpd answers its second operand
// when one is NaN), truncation turns NaN and values below -2^31 into -2^31, and the saturating packs take
// everything below 0 to 0 and everything above 255 to 255, as the plain conversion does. With kBounded
// (every entry read is finite and within +-kBound, so that the sum, a weighted mean, is within +-2^31)
// truncation alone is exact and the packs do the limiting. count is a multiple of 4.
template <bool kBounded>
inline __m128i Truncated(__m256d v) {
  return _mm256_cvttpd_epi32(kBounded ? v : _mm256_min_pd(_mm256_set1_pd(255.0), v));
}

template <bool kStream, bool kPacked, bool kBounded>
inline void Stage2(const double* table, const HalfBlock& b, int32_t count, uint32_t* t) {
  // After the packs, bytes 4k, 4k + 1, 4k + 2 are pixel k's red, green and blue: into the order blue,
  // green, red, zero of each word.
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
  const uint16_t* halves = b.halves;
  for (const uint32_t* end = t + count; t != end; t += 4, halves += 8) {
    const __m128i p0 = Truncated<kBounded>(Sum<kPacked>(table, halves));
    const __m128i p1 = Truncated<kBounded>(Sum<kPacked>(table, halves + 2));
    const __m128i p2 = Truncated<kBounded>(Sum<kPacked>(table, halves + 4));
    const __m128i p3 = Truncated<kBounded>(Sum<kPacked>(table, halves + 6));
    const __m128i bytes = _mm_shuffle_epi8(_mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)), order);
    if (kStream)
      _mm_stream_si128(reinterpret_cast<__m128i*>(t), bytes);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t), bytes);
  }
}

// Entries within this bound keep every sum clear of the limits of a 32-bit truncation.
const double kBound = 1073741824.0;  // 2^30

// Copies the table into the padded form; answers whether every entry copied is within +-kBound.
bool Pack(const double* table, double* packed) {
  bool bounded = true;
  for (int r = 0; r < kPackedPoints; ++r)
    for (int g = 0; g < kPackedPoints; ++g)
      for (int b = 0; b < kPackedPoints; ++b) {
        const int last = kLutLastUsedPoint;
        const double* from = table + LutEntry(r < last ? r : last, g < last ? g : last, b < last ? b : last, 0);
        double* to = packed + ((r * kPackedPoints + g) * kPackedPoints + b) * 4;
        to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0.0;
        for (int x = 0; x < 3; ++x) bounded = bounded && from[x] >= -kBound && from[x] <= kBound;
      }
  return bounded;
}

// Fewer than 16 pixels (the head before an aligned target address, or the tail) through both stages
// by way of small buffers, so that nothing is read or written outside the row's part of the rectangle.
// (Rows of pictures whose pixels do not start on a 16-byte boundary have a head and a tail each; the
// plain kernel there cost about a tenth of the time on large pictures.)
template <typename Kernel, bool kPacked, bool kBounded>
void Partial(const uint32_t* s, int32_t count, const double* lookup, HalfBlock& block, uint32_t* t) {
  alignas(32) uint32_t in[16] = {};
  alignas(16) uint32_t out[16];
  for (int32_t i = 0; i < count; ++i) in[i] = s[i];
  Kernel::template Stage1<kPacked>(in, 16, block);
  Stage2<false, kPacked, kBounded>(lookup, block, (count + 3) & ~3, out);
  for (int32_t i = 0; i < count; ++i) t[i] = out[i];
}

template <typename Kernel, bool kStream, bool kPacked, bool kBounded>
void Run(const PixelRows& source, const double* lookup, const PixelRect& rect, const PixelRows& target) {
  HalfBlock block;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    const RowSplit split = SplitRow(t, rect.x0, rect.x1, 16, kStream ? 16 : 0);
    if (y + 1 < rect.y1) PrefetchRowStart(source.Row(y + 1) + rect.x0);
    int32_t x = rect.x0;
    // A head may be a whole row that never reaches an aligned address: up to 16 pixels at a time.
    for (int32_t left = split.head; left > 0; left -= 16, x += 16)
      Partial<Kernel, kPacked, kBounded>(s + x, left < 16 ? left : 16, lookup, block, t + x);
    x = rect.x0 + split.head;
    for (const int32_t end = x + split.body; x < end;) {
      const int32_t n = end - x < kBlock ? end - x : kBlock;
      Kernel::template Stage1<kPacked>(s + x, n, block);
      Stage2<kStream, kPacked, kBounded>(lookup, block, n, t + x);
      x += n;
    }
    if (split.tail) Partial<Kernel, kPacked, kBounded>(s + x, split.tail, lookup, block, t + x);
  }
  if (kStream) _mm_sfence();
}
// The whole run with Kernel's stage 1.
template <typename Kernel>
void Lut3DWide(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
               const PixelRows& target) {
  if (static_cast<int64_t>(rect.x1 - rect.x0) * (rect.y1 - rect.y0) >= kPackPixels) {
    // 154 KiB: too much for the stack of a host thread, so it is kept in the plug-in's own memory. The
    // plug-ins run on the host's thread only and a run never returns to the host before it ends, so
    // one copy serves every run.
    alignas(64) static double packed[kPackedEntries * 4];
    const bool bounded = Pack(table, packed);
    if (StreamRect(rect)) {
      if (bounded)
        Run<Kernel, true, true, true>(source, packed, rect, target);
      else
        Run<Kernel, true, true, false>(source, packed, rect, target);
    } else {
      if (bounded)
        Run<Kernel, false, true, true>(source, packed, rect, target);
      else
        Run<Kernel, false, true, false>(source, packed, rect, target);
    }
  } else {
    Run<Kernel, false, false, false>(source, table, rect, target);
  }
}

}  // namespace
}  // namespace lut3d_wide
