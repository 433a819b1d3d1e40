// The 3D lookup in the stages of the AVX2 variant (see there), with SSE2 registers: stage 1 takes
// eight pixels per register in 16-bit lanes; stage 2 holds output components 0 and 1 of a pixel in one
// register and component 2 in another, and turns them into bytes itself.
#include <emmintrin.h>

#include "filter_simd.h"
#include "lut3d.h"
#include "lut3d_stages.h"

namespace {
using namespace lut3d_stages;

struct Axis {
  __m128i remainder, offset, step;  // offset and step in doubles; step 0 on the last used point
};

inline Axis AxisOf(__m128i value, int16_t stride) {
  Axis a;
  const __m128i lower = _mm_mulhi_epu16(value, _mm_set1_epi16(kOneSeventeenth));
  a.remainder = _mm_sub_epi16(value, _mm_mullo_epi16(lower, _mm_set1_epi16(17)));
  a.offset = _mm_mullo_epi16(lower, _mm_set1_epi16(stride));
  a.step = _mm_and_si128(_mm_cmpgt_epi16(_mm_set1_epi16(kLutLastUsedPoint), lower), _mm_set1_epi16(stride));
  return a;
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// A channel of eight pixels as 16-bit lanes.
inline __m128i Channel8(__m128i p0, __m128i p1, int shift) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, shift), byte), _mm_and_si128(_mm_srli_epi32(p1, shift), byte));
}

// The eight 16-bit lanes of low and high as pairs (low, high) in 32-bit words, in lane order.
inline void StorePairs(uint32_t* out, __m128i low, __m128i high) {
  _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, high));
  _mm_store_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, high));
}

inline void Stage1(const uint32_t* s, int32_t count, Block& b) {
  for (int32_t i = 0; i < count; i += 8) {
    PrefetchAhead(s + i);
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
    const Axis r = AxisOf(Channel8(p0, p1, 16), kStrideRed);
    const Axis g = AxisOf(Channel8(p0, p1, 8), kStrideGreen);
    const Axis bl = AxisOf(Channel8(p0, p1, 0), kStrideBlue);
    const __m128i rg = _mm_cmpgt_epi16(r.remainder, g.remainder);   // fr > fg
    const __m128i gb = _mm_cmpgt_epi16(g.remainder, bl.remainder);  // fg > fb
    const __m128i rb = _mm_cmpgt_epi16(r.remainder, bl.remainder);  // fr > fb
    const __m128i bg = _mm_cmpgt_epi16(bl.remainder, g.remainder);  // fb > fg
    const __m128i br = _mm_cmpgt_epi16(bl.remainder, r.remainder);  // fb > fr
    const __m128i firstRed = _mm_and_si128(rg, _mm_or_si128(gb, rb));
    const __m128i firstBlue =
        _mm_or_si128(_mm_andnot_si128(_mm_or_si128(gb, rb), rg), _mm_andnot_si128(rg, bg));
    const __m128i lastGreen = _mm_andnot_si128(gb, rg);
    const __m128i lastRed = _mm_andnot_si128(rg, _mm_or_si128(bg, br));
    const __m128i firstStep = Select(firstRed, r.step, Select(firstBlue, bl.step, g.step));
    const __m128i lastStep = Select(lastRed, r.step, Select(lastGreen, g.step, bl.step));
    const __m128i c000 = _mm_add_epi16(_mm_add_epi16(r.offset, g.offset), bl.offset);
    const __m128i c111 = _mm_add_epi16(c000, _mm_add_epi16(_mm_add_epi16(r.step, g.step), bl.step));
    StorePairs(b.words + kCorners01 + i, c000, _mm_add_epi16(c000, firstStep));
    StorePairs(b.words + kCorners23 + i, _mm_sub_epi16(c111, lastStep), c111);
    const __m128i high = _mm_max_epi16(_mm_max_epi16(r.remainder, g.remainder), bl.remainder);
    const __m128i low = _mm_min_epi16(_mm_min_epi16(r.remainder, g.remainder), bl.remainder);
    const __m128i middle =
        _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(r.remainder, g.remainder), bl.remainder), _mm_add_epi16(high, low));
    const __m128i pairRow = _mm_set1_epi16(kPairRow);
    StorePairs(b.words + kWeights + i, _mm_add_epi16(_mm_mullo_epi16(high, pairRow), _mm_add_epi16(middle, middle)),
               _mm_add_epi16(_mm_mullo_epi16(middle, pairRow), _mm_add_epi16(low, low)));
  }
}

// One term of the sum: components 0 and 1 in *rg, component 2 in *bl.
inline void Term(__m128d weight, const double* corner, __m128d* rg, __m128d* bl) {
  *rg = _mm_mul_pd(weight, _mm_loadu_pd(corner));
  *bl = _mm_mul_sd(weight, _mm_load_sd(corner + 2));
}

inline void AddTerm(__m128d weight, const double* corner, __m128d* rg, __m128d* bl) {
  *rg = _mm_add_pd(*rg, _mm_mul_pd(weight, _mm_loadu_pd(corner)));
  *bl = _mm_add_sd(*bl, _mm_mul_sd(weight, _mm_load_sd(corner + 2)));
}

// max(v, 0.0) takes NaN and negatives to 0 (maxpd answers its second operand when one is NaN),
// min(v, 255.0) limits, and truncation gives the byte.
inline void Stage2(const double* table, const Block& b, int32_t count, uint32_t* t) {
  const __m128d zero = _mm_setzero_pd(), limit = _mm_set1_pd(255.0);
  const uint32_t* words = b.words;
  for (const uint32_t* end = t + count; t != end; ++t, ++words) {
    const uint32_t corners01 = words[kCorners01], corners23 = words[kCorners23];
    const __m128d lead = _mm_load_pd(LeadWeights(words[kWeights]));
    const __m128d trail = _mm_load_pd(TrailWeights(words[kWeights]));
    __m128d rg, bl;
    Term(_mm_unpacklo_pd(lead, lead), table + Low(corners01), &rg, &bl);  // the first term stands alone
    AddTerm(_mm_unpackhi_pd(lead, lead), table + High(corners01), &rg, &bl);
    AddTerm(_mm_unpacklo_pd(trail, trail), table + Low(corners23), &rg, &bl);
    AddTerm(_mm_unpackhi_pd(trail, trail), table + High(corners23), &rg, &bl);
    const __m128i redGreen = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(rg, zero), limit));
    const int32_t blue = _mm_cvttsd_si32(_mm_min_sd(_mm_max_sd(bl, zero), limit));
    const uint32_t red = static_cast<uint32_t>(_mm_cvtsi128_si32(redGreen));
    const uint32_t green = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(redGreen, 4)));
    *t = Pixel(red, green, static_cast<uint32_t>(blue));
  }
}
}  // namespace

void Lut3DRows_SSE2(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                    const PixelRows& target) {
  Block block;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    const RowSplit split = SplitRow(t, rect.x0, rect.x1, 8, 0);
    if (y + 1 < rect.y1) PrefetchRowStart(source.Row(y + 1) + rect.x0);
    int32_t x = rect.x0;
    for (const int32_t end = x + split.body; x < end;) {
      const int32_t n = end - x < kBlock ? end - x : kBlock;
      Stage1(s + x, n, block);
      Stage2(table, block, n, t + x);
      x += n;
    }
    if (split.tail) Lut3DRows_C(source, table, RowRect(x, y, split.tail), target);
  }
}
