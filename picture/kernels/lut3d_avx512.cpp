// The 3D lookup with AVX-512: the AVX2 stages of lut3d_wide.h, with stage 1 on 32 pixels per register
// (its mask registers also replace the AVX2 blends). Stage 2 stays AVX2's: two pixels per 512-bit
// register measured slower, its extra shuffles costing more than the halved multiplies save.
#include "lut3d_wide.h"

namespace {
using namespace lut3d_wide;

struct Axis512 {
  __m512i lower, remainder;
};
// As AxisOf, on 32 pixels.
inline Axis512 AxisOf512(__m512i value) {
  Axis512 a;
  a.lower = _mm512_mulhi_epu16(value, _mm512_set1_epi16(kOneSeventeenth));
  a.remainder = _mm512_sub_epi16(value, _mm512_mullo_epi16(a.lower, _mm512_set1_epi16(17)));
  return a;
}
// As StepOf, on 32 pixels.
template <bool kPacked>
inline __m512i StepOf512(const Axis512& a, int16_t stride) {
  if (kPacked) return _mm512_set1_epi16(stride);
  return _mm512_maskz_mov_epi16(_mm512_cmpgt_epi16_mask(_mm512_set1_epi16(kLutLastUsedPoint), a.lower), _mm512_set1_epi16(stride));
}
// The pairs (low, high) of pixels 0 to 31 in 32-bit words. The packs leave pixels 4k to 4k + 3 and
// 16 + 4k to 16 + 4k + 3 in 128-bit lane k, so the unpacks within the lanes give pixels 0 to 15 and
// 16 to 31 in order.
inline void StorePairs512(uint16_t* out, __m512i low, __m512i high) {
  _mm512_store_si512(out, _mm512_unpacklo_epi16(low, high));
  _mm512_store_si512(out + 32, _mm512_unpackhi_epi16(low, high));
}
// Stage 1 of pixels i to i + 31, as Stage1 does it, with the comparisons in mask registers.
template <bool kPacked>
inline void Stage1x32(const uint32_t* s, HalfBlock& b, int32_t i) {
  const int16_t kRed = kPacked ? kPackedRed : kStrideRed, kGreen = kPacked ? kPackedGreen : kStrideGreen,
                kBlue = kPacked ? kPackedBlue : kStrideBlue;
  const __m512i word = _mm512_set1_epi32(0xFFFF), byte = _mm512_set1_epi16(0xFF);
  PrefetchAhead(s + i);
  PrefetchAhead(s + i + 16);
  const __m512i p0 = _mm512_loadu_si512(s + i);
  const __m512i p1 = _mm512_loadu_si512(s + i + 16);
  const __m512i greenBlue = _mm512_packus_epi32(_mm512_and_si512(p0, word), _mm512_and_si512(p1, word));
  const __m512i fourthRed = _mm512_packus_epi32(_mm512_srli_epi32(p0, 16), _mm512_srli_epi32(p1, 16));
  const Axis512 r = AxisOf512(_mm512_and_si512(fourthRed, byte));
  const Axis512 g = AxisOf512(_mm512_srli_epi16(greenBlue, 8));
  const Axis512 bl = AxisOf512(_mm512_and_si512(greenBlue, byte));
  const __mmask32 rg = _mm512_cmpgt_epi16_mask(r.remainder, g.remainder);
  const __mmask32 gb = _mm512_cmpgt_epi16_mask(g.remainder, bl.remainder);
  const __mmask32 rb = _mm512_cmpgt_epi16_mask(r.remainder, bl.remainder);
  const __mmask32 bg = _mm512_cmpgt_epi16_mask(bl.remainder, g.remainder);
  const __mmask32 br = _mm512_cmpgt_epi16_mask(bl.remainder, r.remainder);
  // The first and the last axis of the tetrahedron, as in Stage1.
  const __mmask32 firstRed = rg & rb, firstBlue = ~rb & bg, lastGreen = ~gb & rg, lastRed = ~rg & (bg | br);
  const __m512i stepRed = StepOf512<kPacked>(r, kRed), stepGreen = StepOf512<kPacked>(g, kGreen),
                stepBlue = StepOf512<kPacked>(bl, kBlue);
  const __m512i firstStep = _mm512_mask_blend_epi16(firstRed, _mm512_mask_blend_epi16(firstBlue, stepGreen, stepBlue), stepRed);
  const __m512i lastStep = _mm512_mask_blend_epi16(lastRed, _mm512_mask_blend_epi16(lastGreen, stepBlue, stepGreen), stepRed);
  const __m512i c000 = _mm512_add_epi16(
      _mm512_add_epi16(_mm512_mullo_epi16(r.lower, _mm512_set1_epi16(kRed)), _mm512_mullo_epi16(g.lower, _mm512_set1_epi16(kGreen))),
      _mm512_mullo_epi16(bl.lower, _mm512_set1_epi16(kBlue)));
  const __m512i diagonal =
      kPacked ? _mm512_set1_epi16(kPackedDiagonal) : _mm512_add_epi16(_mm512_add_epi16(stepRed, stepGreen), stepBlue);
  const __m512i c111 = _mm512_add_epi16(c000, diagonal);
  // Remainders in falling order, and where the weight pairs lie.
  const __m512i maxRedGreen = _mm512_max_epi16(r.remainder, g.remainder);
  const __m512i minRedGreen = _mm512_min_epi16(r.remainder, g.remainder);
  const __m512i high = _mm512_max_epi16(maxRedGreen, bl.remainder), low = _mm512_min_epi16(minRedGreen, bl.remainder);
  const __m512i middle = _mm512_max_epi16(minRedGreen, _mm512_min_epi16(maxRedGreen, bl.remainder));
  const __m512i middleColumn = _mm512_slli_epi16(middle, 5);
  const __m512i lead = _mm512_or_si512(_mm512_slli_epi16(high, 10), middleColumn);
  const __m512i trail =
      _mm512_add_epi16(_mm512_or_si512(_mm512_slli_epi16(middleColumn, 5), _mm512_slli_epi16(low, 5)), _mm512_set1_epi16(16));
  StorePairs512(b.halves + 2 * (kCorners01 + i), c000, _mm512_add_epi16(c000, firstStep));
  StorePairs512(b.halves + 2 * (kCorners23 + i), _mm512_sub_epi16(c111, lastStep), lead);
  StorePairs512(b.halves + 2 * (kWeights + i), trail, c111);
}

struct Avx512 {
  // Blocks are multiples of 16 pixels: 32 at a time, then 16 if left.
  template <bool kPacked>
  static void Stage1(const uint32_t* s, int32_t count, HalfBlock& b) {
    int32_t i = 0;
    for (; i + 32 <= count; i += 32) Stage1x32<kPacked>(s, b, i);
    lut3d_wide::Stage1<kPacked>(s, i, count, b);
  }
};
}  // namespace

void Lut3DRows_AVX512(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                      const PixelRows& target) {
  Lut3DWide<Avx512>(source, table, rect, target);
}
