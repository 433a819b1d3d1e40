// AVX2 variants of the geometric kernels (see geometry.h and the rounding notes in geometry_simd.h):
// eight pixels per step, the 128-bit steps of geometry_simd.h for what is left.
#include <immintrin.h>
#include <math.h>

#include "geometry_simd.h"

namespace {
inline __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store8(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The columns of an 8 x 4 block: o0 .. o3 receive pixels c .. c + 3 of the rows r[0] .. r[7], each
// register one column from top to bottom. Rows i and i + 4 share a register (one in each 128-bit half),
// so a 4 x 4 transpose within the halves does it: twelve instructions and eight registers for what a
// full 8 x 8 transpose needs more registers than 32-bit code has.
inline __m256i Halves(const uint32_t* low, const uint32_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

inline void Columns8x4(const uint32_t* const* r, int32_t c, __m256i& o0, __m256i& o1, __m256i& o2, __m256i& o3) {
  const __m256i t0 = Halves(r[0] + c, r[4] + c), t1 = Halves(r[1] + c, r[5] + c);
  const __m256i t2 = Halves(r[2] + c, r[6] + c), t3 = Halves(r[3] + c, r[7] + c);
  const __m256i a = _mm256_unpacklo_epi32(t0, t1), b = _mm256_unpackhi_epi32(t0, t1);
  const __m256i d = _mm256_unpacklo_epi32(t2, t3), e = _mm256_unpackhi_epi32(t2, t3);
  o0 = _mm256_unpacklo_epi64(a, d);
  o1 = _mm256_unpackhi_epi64(a, d);
  o2 = _mm256_unpacklo_epi64(b, e);
  o3 = _mm256_unpackhi_epi64(b, e);
}

// The eight columns c .. c + 7 of the rows r[0] .. r[7], column k stored at out[k * step] (step in
// pixels, negative to store them upwards).
inline void Columns8(const uint32_t* const* r, int32_t c, uint32_t* out, ptrdiff_t step) {
  __m256i o0, o1, o2, o3;
  Columns8x4(r, c, o0, o1, o2, o3);
  Store8(out, o0);
  Store8(out + step, o1);
  Store8(out + 2 * step, o2);
  Store8(out + 3 * step, o3);
  Columns8x4(r, c + 4, o0, o1, o2, o3);
  Store8(out + 4 * step, o0);
  Store8(out + 5 * step, o1);
  Store8(out + 6 * step, o2);
  Store8(out + 7 * step, o3);
}

// The panels and tiles of the quarter turns, as the 4 x 4 ones of geometry_simd.h.

// The block buffer of the streaming panels, 64 KiB: too much for the stack of a host thread, so it is
// kept in the plug-in's own memory. The plug-ins run on the host's thread only and a turn never returns
// to the host midway, so one buffer serves every turn.
alignas(32) uint32_t gTurnBlock[kTurnBlock][kTurnPanel];

// count pixels (a multiple of 8) from in to out, past the caches; both start 32-byte aligned.
void StreamRow8(const uint32_t* in, uint32_t* out, int32_t count) {
  for (int32_t q = 0; q < count; q += 8) _mm256_stream_si256(reinterpret_cast<__m256i*>(out + q), Load8(in + q));
}

template <bool right>
void StreamPanel8(const PixelRows& s, const PixelRows& t, int32_t x, int32_t width, int32_t top, int32_t bottom) {
  StreamTurnPanel<8, right, Columns8, StreamRow8>(gTurnBlock, s, t, x, width, top, bottom);
}

int32_t Reverse8(const uint32_t* in, uint32_t* out, int32_t width, bool stream) {
  const __m256i order = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const int32_t from = width - 8 - x;
    _mm_prefetch(reinterpret_cast<const char*>(in + (from > kReverseAhead ? from - kReverseAhead : 0)), _MM_HINT_T0);
    const __m256i v = _mm256_permutevar8x32_epi32(Load8(in + from), order);
    if (stream)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x), v);
    else
      Store8(out + x, v);
  }
  return x;
}

int32_t Copy8(const uint32_t* in, uint32_t* out, int32_t width) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x), Load8(in + x));
  return x;
}
}  // namespace

void Rotate90Rows_AVX2(const PixelRows& source, const PixelRows& target) {
  Turn<8, kTurnPanel>(source, target, AlignedTop(source, 8, true), PlainTurnPanel<8, true, Columns8>,
                       StreamPanel8<true>, TurnTile<8, true, Columns8>, Rotate90Pixel);
}

void Rotate270Rows_AVX2(const PixelRows& source, const PixelRows& target) {
  Turn<8, kTurnPanel>(source, target, AlignedTop(source, 8, false), PlainTurnPanel<8, false, Columns8>,
                       StreamPanel8<false>, TurnTile<8, false, Columns8>, Rotate270Pixel);
}

void Rotate180Rows_AVX2(const PixelRows& source, const PixelRows& target) {
  ReverseRows(source, target, true, 32, Reverse8);
}

void HMirrorRows_AVX2(const PixelRows& source, const PixelRows& target) {
  ReverseRows(source, target, false, 32, Reverse8);
}

void VMirrorRows_AVX2(const PixelRows& source, const PixelRows& target) {
  CopyRowsUpsideDown(source, target, 32, Copy8);
}

namespace {
// keep of every byte of eight pixels; low and high hold the multipliers of pixels 0, 1, 4, 5 and
// 2, 3, 6, 7 (the order of the in-lane unpacks), each in its pixel's four 16-bit lanes.
inline __m256i Keep8(__m256i p, __m256i low, __m256i high) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(p, zero), low),
                             _mm256_mulhi_epu16(_mm256_unpackhi_epi8(p, zero), high));
}

inline __m256i Blend8(__m256i p, __m256i keep, __m256i carried) {
  return _mm256_and_si256(_mm256_add_epi8(_mm256_sub_epi8(p, keep), carried), _mm256_set1_epi32(0x00FFFFFF));
}

// The keeps moved up one pixel: element i gets keep[i - 1], element 0 the last keep before them.
inline __m256i Carried8(__m256i rotated, __m256i previousRotated) {
  return _mm256_blend_epi32(rotated, previousRotated, 0x01);
}
inline __m256i Rotated8(__m256i keep) {
  return _mm256_permutevar8x32_epi32(keep, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6));
}

int64_t SkewBody8(const uint32_t* in, uint32_t* out, int64_t shift, int64_t i, int64_t end, uint32_t m,
                  uint32_t* carried) {
  if (i + 8 <= end) {
    const __m256i mv = _mm256_set1_epi16(static_cast<short>(m));
    __m256i previous = _mm256_set1_epi32(static_cast<int>(*carried));  // element 0 is what counts
    for (; i + 8 <= end; i += 8) {
      const __m256i p = Load8(in + i);
      const __m256i keep = Keep8(p, mv, mv);
      const __m256i rotated = Rotated8(keep);
      Store8(out + (i + shift), Blend8(p, keep, Carried8(rotated, previous)));
      previous = rotated;
    }
    *carried = static_cast<uint32_t>(_mm256_cvtsi256_si32(previous));
  }
  return SkewBody4(in, out, shift, i, end, m, carried);
}
}  // namespace

void ShearFirst_AVX2(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background) {
  ShearFirstWith(plan, source, target1, background, SkewBody8);
}

void ShearThird_AVX2(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background) {
  ShearThirdWith(plan, target2, target3, background, SkewBody8);
}

namespace {
// Eight columns of the vertical shear, as ShearGroup4 of the SSE2 variant.
struct ShearGroup8 {
  int32_t x, spread;
  GroupRange r;
  ShearColumn c[8];
  uint32_t bw[8];
  __m256i low, high, fill, carried;
  __m256i delta;  // each column's shift above the smallest, which picks its source row
  bool haveCarried;

  bool Start(const PixelRows& s, int32_t x0, const ShearColumn* columns, uint32_t background) {
    r = RangeOf(columns, 8, s.height);
    if (r.kMax - r.kMin > 8) return false;
    spread = static_cast<int32_t>(r.kMax - r.kMin);
    x = x0;
    short m[8];
    int d[8];
    for (int i = 0; i < 8; ++i) {
      c[i] = columns[i];
      bw[i] = KeepWord(background, c[i].m);
      m[i] = static_cast<short>(c[i].m);
      d[i] = static_cast<int>(c[i].k - r.kMin);
    }
    // Pixels 0, 1, 4, 5 in `low`, 2, 3, 6, 7 in `high` (the order of the in-lane unpacks).
    low = _mm256_setr_epi16(m[0], m[0], m[0], m[0], m[1], m[1], m[1], m[1], m[4], m[4], m[4], m[4], m[5], m[5],
                            m[5], m[5]);
    high = _mm256_setr_epi16(m[2], m[2], m[2], m[2], m[3], m[3], m[3], m[3], m[6], m[6], m[6], m[6], m[7], m[7],
                             m[7], m[7]);
    delta = _mm256_setr_epi32(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    fill = _mm256_set1_epi32(static_cast<int>(background));
    haveCarried = false;
    return true;
  }

  __m256i Gather(const PixelRows& s, int64_t Y) const {
    __m256i p = Load8(RowOf(s, Y - r.kMin) + x);
    for (int32_t d = 1; d <= spread; ++d)
      p = _mm256_blendv_epi8(p, Load8(RowOf(s, Y - r.kMin - d) + x), _mm256_cmpeq_epi32(delta, _mm256_set1_epi32(d)));
    return p;
  }

  void Row(const PixelRows& s, uint32_t* row, int64_t Y, uint32_t background) {
    uint32_t* out = row + x;
    if (Y < r.fill0 || Y >= r.fill1) {
      Store8(out, fill);
      haveCarried = false;
    } else if (Y >= r.inside0 && Y < r.inside1) {
      if (!haveCarried) carried = Keep8(Gather(s, Y - 1), low, high);
      const __m256i p = Gather(s, Y);
      const __m256i keep = Keep8(p, low, high);
      Store8(out, Blend8(p, keep, carried));
      carried = keep;
      haveCarried = true;
    } else {
      for (int i = 0; i < 8; ++i) out[i] = ColumnPixel(s, x + i, c[i], Y, background, bw[i]);
      haveCarried = false;
    }
  }
};
}  // namespace

void ShearSecond_AVX2(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background) {
  ShearSecondWith<8, ShearGroup8>(plan, target1, target2, background);
}

namespace {
// BoxSum4 for two target pixels at once: the box from x0 in the low half, from x1 in the high half.
inline __m256i BoxSum8(const uint32_t* const* rows, int32_t by, int32_t x0, int32_t x1, int32_t bx) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i sum = zero;
  for (int32_t r = 0; r < by; ++r) {
    const uint32_t* a = rows[r] + x0;
    const uint32_t* b = rows[r] + x1;
    int32_t x = 0;
    for (; x + 4 <= bx; x += 4) {
      const __m256i p = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(b + x), reinterpret_cast<const __m128i*>(a + x));
      sum = _mm256_add_epi16(sum, _mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_unpackhi_epi8(p, zero)));
    }
    if (x + 2 <= bx) {
      const __m256i p = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x))),
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + x)), 1);
      sum = _mm256_add_epi16(sum, _mm256_unpacklo_epi8(p, zero));
      x += 2;
    }
    if (x < bx) {
      const __m256i p = _mm256_setr_epi32(static_cast<int>(a[x]), 0, 0, 0, static_cast<int>(b[x]), 0, 0, 0);
      sum = _mm256_add_epi16(sum, _mm256_unpacklo_epi8(p, zero));
    }
  }
  return _mm256_add_epi16(sum, _mm256_srli_si256(sum, 8));
}
}  // namespace

namespace {
inline __m256i Divide8(__m256i sums, const BoxDivide& d) {
  if (d.shift >= 0) return _mm256_srli_epi16(sums, d.shift);
  const __m256i zero = _mm256_setzero_si256();
  const __m256 area = _mm256_set1_ps(d.area);
  const __m256i low = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_unpacklo_epi16(sums, zero)), area));
  const __m256i high = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_unpackhi_epi16(sums, zero)), area));
  return _mm256_packs_epi32(low, high);
}

// BoxTiled4 eight target pixels per step: each 256-bit load holds the boxes of two neighbours, which the
// in-lane unpacks keep in the two halves. Rows go in pairs: interleaving their bytes lets one multiply-add
// with ones sum each byte of the two rows.
int32_t BoxTiled8(const uint32_t* const* rows, int32_t by, int32_t width, uint32_t* out, const BoxDivide& d) {
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(1);
  int32_t j = 0;
  for (; j + 8 <= width; j += 8) {
    __m256i sum[4] = {zero, zero, zero, zero};
    const size_t from = 4 * static_cast<size_t>(j);
    int32_t r = 0;
    for (; r + 2 <= by; r += 2) {
      const uint32_t* a = rows[r] + from;
      const uint32_t* b = rows[r + 1] + from;
      for (int q = 0; q < 2; ++q) {
        _mm_prefetch(reinterpret_cast<const char*>(a + kBoxAhead + 16 * q), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(b + kBoxAhead + 16 * q), _MM_HINT_T0);
      }
      for (int q = 0; q < 4; ++q) {
        const __m256i p = Load8(a + 8 * q), o = Load8(b + 8 * q);
        sum[q] = _mm256_add_epi16(sum[q], _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(p, o), ones),
                                                           _mm256_maddubs_epi16(_mm256_unpackhi_epi8(p, o), ones)));
      }
    }
    if (r < by) {
      const uint32_t* in = rows[r] + from;
      for (int q = 0; q < 4; ++q) {
        const __m256i p = Load8(in + 8 * q);
        sum[q] = _mm256_add_epi16(sum[q], _mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_unpackhi_epi8(p, zero)));
      }
    }
    // sum[q] holds target pixel 2q in its low half and 2q + 1 in its high half, each folded below.
    for (int q = 0; q < 4; ++q) sum[q] = _mm256_add_epi16(sum[q], _mm256_srli_si256(sum[q], 8));
    const __m256i means0213 = Divide8(_mm256_unpacklo_epi64(sum[0], sum[1]), d);  // pixels 0, 2 | 1, 3
    const __m256i means4657 = Divide8(_mm256_unpacklo_epi64(sum[2], sum[3]), d);  // pixels 4, 6 | 5, 7
    const __m256i bytes = _mm256_packus_epi16(means0213, means4657);             // 0 2 4 6 | 1 3 5 7
    Store8(out + j, _mm256_and_si256(_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)),
                                     _mm256_set1_epi32(0x00FFFFFF)));
  }
  return BoxTiled4(rows, by, j, width, out, d);
}
}  // namespace

void BoxScale_AVX2(const PixelRows& source, const PixelRows& target) {
  BoxPlan plan;
  if (!PlanBox(source, target, &plan)) {
    BoxScale_C(source, target);
    return;
  }
  const uint32_t* rows[kBoxRowsMax];
  const float area = static_cast<float>(plan.bx * plan.by);
  const __m256 area8 = _mm256_set1_ps(area);
  const __m256i colours = _mm256_set1_epi32(0x00FFFFFF);
  const BoxDivide divide = DivideBy(plan.bx * plan.by);
  const bool tiled = source.width == 4 * static_cast<int64_t>(target.width);
  for (int32_t k = 0; k < target.height; ++k) {
    const int32_t i = RowUpward(target, k);
    BoxRows(source, plan, i, rows);
    uint32_t* out = RowOf(target, i);
    int32_t j = tiled ? BoxTiled8(rows, plan.by, target.width, out, divide) : 0;
    for (; j + 2 <= target.width; j += 2) {
      const int32_t x0 = BoxOrigin(j, plan.fx, plan.bx, source.width);
      const int32_t x1 = BoxOrigin(j + 1, plan.fx, plan.bx, source.width);
      const __m256i sums = _mm256_unpacklo_epi16(BoxSum8(rows, plan.by, x0, x1, plan.bx), _mm256_setzero_si256());
      const __m256i means = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(sums), area8));
      const __m256i words = _mm256_packs_epi32(means, means);
      const __m256i bytes = _mm256_and_si256(_mm256_packus_epi16(words, words), colours);
      out[j] = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
      out[j + 1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
    }
    for (; j < target.width; ++j) {
      const int32_t x0 = BoxOrigin(j, plan.fx, plan.bx, source.width);
      out[j] = PackPixel(BoxMean4(BoxSum4(rows, plan.by, x0, plan.bx), _mm_set1_ps(area))) & 0x00FFFFFFu;
    }
  }
}

namespace {
// The vertical pass two source columns per step (cvtepu8 puts each pixel's bytes in four 32-bit lanes).
void CubicVertical8(const uint32_t* row0, const uint32_t* row1, int32_t c0, int32_t c1, float w0, float w1, float* v) {
  const __m256 a = _mm256_set1_ps(w0), b = _mm256_set1_ps(w1);
  int32_t x = c0;
  for (; x + 2 <= c1; x += 2) {
    const __m256i p = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + x)));
    __m256 sum = _mm256_add_ps(_mm256_setzero_ps(), _mm256_mul_ps(a, _mm256_cvtepi32_ps(p)));
    if (row1) {
      const __m256i q = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + x)));
      sum = _mm256_add_ps(sum, _mm256_mul_ps(b, _mm256_cvtepi32_ps(q)));
    }
    _mm256_storeu_ps(v + 4 * static_cast<size_t>(x - c0), sum);
  }
  if (x < c1) CubicColumn4(row0, row1, x, _mm_set1_ps(w0), _mm_set1_ps(w1), v + 4 * static_cast<size_t>(x - c0));
}

// CubicPixel4 for target columns X and X + 1 (low and high half).
inline __m256i CubicPixel8(const float* v, const CubicPiece& piece, const int32_t* baseX, const float* weightX,
                           int32_t X) {
  const float* left0 = v + 4 * static_cast<size_t>(baseX[X] - piece.c0);
  const float* left1 = v + 4 * static_cast<size_t>(baseX[X + 1] - piece.c0);
  const __m256 w = _mm256_loadu_ps(weightX + 4 * static_cast<size_t>(X));
  const __m256 w0 = _mm256_permute_ps(w, 0x55), w1 = _mm256_permute_ps(w, 0xAA);
  __m256 acc = _mm256_add_ps(_mm256_set1_ps(0.5f), _mm256_mul_ps(w0, _mm256_loadu2_m128(left1, left0)));
  acc = _mm256_add_ps(acc, _mm256_mul_ps(w1, _mm256_loadu2_m128(left1 + 4, left0 + 4)));
  return _mm256_cvttps_epi32(_mm256_min_ps(acc, _mm256_set1_ps(255.0f)));
}

void CubicHorizontal8(const float* v, const CubicPiece& piece, const int32_t* baseX, const float* weightX,
                      uint32_t* out) {
  int32_t X = piece.X0;
  for (; X + 8 <= piece.X1; X += 8) {
    // Pixels X .. X + 7 as pairs (0, 1) (2, 3) (4, 5) (6, 7); the packs interleave the halves, the
    // permutation puts them back in order.
    const __m256i p01 = CubicPixel8(v, piece, baseX, weightX, X);
    const __m256i p23 = CubicPixel8(v, piece, baseX, weightX, X + 2);
    const __m256i p45 = CubicPixel8(v, piece, baseX, weightX, X + 4);
    const __m256i p67 = CubicPixel8(v, piece, baseX, weightX, X + 6);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67));
    Store8(out + X, _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
  }
  for (; X < piece.X1; ++X)
    out[X] = PackPixel(
        CubicPixel4(v + 4 * static_cast<size_t>(baseX[X] - piece.c0), weightX + 4 * static_cast<size_t>(X)));
}
}  // namespace

void CubicEnlarge_AVX2(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch) {
  const int32_t floats = CubicFloats(source, target);
  if (floats < 8) {
    CubicEnlarge_C(source, target, scratch);
    return;
  }
  CubicWith(source, target, scratch, floats, CubicVertical8, CubicHorizontal8);
}
