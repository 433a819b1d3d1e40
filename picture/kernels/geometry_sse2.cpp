// SSE2 variants of the geometric kernels (see geometry.h and the rounding notes in geometry_simd.h).
#include <math.h>

#include "geometry_simd.h"

namespace {
// The block buffer of the streaming panels, 64 KiB: too much for the stack of a host thread, so it is
// kept in the plug-in's own memory. The plug-ins run on the host's thread only and a turn never returns
// to the host midway, so one buffer serves every turn.
alignas(16) uint32_t gTurnBlock[kTurnBlock][kTurnPanel];

// Binds the shared block buffer to the streaming panel turn, because a callback handed to Turn has
// no parameter through which the buffer could be passed.
template <bool right>
void StreamPanel4(const PixelRows& s, const PixelRows& t, int32_t x, int32_t width, int32_t top, int32_t bottom) {
  StreamTurnPanel<4, right, Columns4, StreamRow4>(gTurnBlock, s, t, x, width, top, bottom);
}
}  // namespace

void Rotate90Rows_SSE2(const PixelRows& source, const PixelRows& target) {
  // The direction is given separately to each helper, so the true flags and Rotate90Pixel must
  // stay in step; one mismatched argument would turn part of the picture the other way.
  Turn<4, kTurnPanel>(source, target, AlignedTop(source, 4, true), PlainTurnPanel<4, true, Columns4>,
                      StreamPanel4<true>, TurnTile<4, true, Columns4>, Rotate90Pixel);
}

void Rotate270Rows_SSE2(const PixelRows& source, const PixelRows& target) {
  Turn<4, kTurnPanel>(source, target, AlignedTop(source, 4, false), PlainTurnPanel<4, false, Columns4>,
                      StreamPanel4<false>, TurnTile<4, false, Columns4>, Rotate270Pixel);
}

namespace {
// Touches neither pointer and returns 0, so the whole row is left to the caller's own code.
int32_t NoWideBody(const uint32_t*, uint32_t*, int32_t, bool) { return 0; }
int32_t NoWideCopy(const uint32_t*, uint32_t*, int32_t) { return 0; }
}  // namespace

void Rotate180Rows_SSE2(const PixelRows& source, const PixelRows& target) {
  // A half turn is a horizontal mirror with the row order reversed too, so only the flag differs
  // from HMirrorRows_SSE2.
  ReverseRows(source, target, true, 16, NoWideBody);
}

void HMirrorRows_SSE2(const PixelRows& source, const PixelRows& target) {
  ReverseRows(source, target, false, 16, NoWideBody);
}

void VMirrorRows_SSE2(const PixelRows& source, const PixelRows& target) {
  CopyRowsUpsideDown(source, target, 16, NoWideCopy);
}

void ShearFirst_SSE2(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background) {
  ShearFirstWith(plan, source, target1, background, SkewBody4);
}

void ShearThird_SSE2(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background) {
  ShearThirdWith(plan, target2, target3, background, SkewBody4);
}

namespace {
// Four columns of the vertical shear. Where every column reads inside the picture, each column's source
// pixel comes from one of a few neighbouring rows (the shifts of neighbouring columns differ by at most
// one), picked by lane masks; the keep of the row before is carried from one target row to the next.
struct ShearGroup4 {
  // spread is kMax - kMin, so Gather loads spread + 1 source rows, five at most.
  int32_t x, spread;
  GroupRange r;
  ShearColumn c[4];
  uint32_t bw[4];
  // carried holds the keep of target row Y - 1 and means something only while haveCarried is set.
  __m128i low, high, fill, carried;
  __m128i delta;  // each column's shift above the smallest, which picks its source row
  bool haveCarried;

  // Prepares the group for one set of four columns. On false only r has been set, so Row must not
  // be called.
  bool Start(const PixelRows& s, int32_t x0, const ShearColumn* columns, uint32_t background) {
    r = RangeOf(columns, 4, s.height);
    if (r.kMax - r.kMin > 4) return false;
    spread = static_cast<int32_t>(r.kMax - r.kMin);
    x = x0;
    for (int i = 0; i < 4; ++i) {
      c[i] = columns[i];
      bw[i] = KeepWord(background, c[i].m);
    }
    // The set intrinsics take the highest lane first. Each weight fills four 16-bit lanes, one per
    // channel of its pixel, with columns 0 and 1 in low and 2 and 3 in high.
    low = _mm_set_epi16(c[1].m, c[1].m, c[1].m, c[1].m, c[0].m, c[0].m, c[0].m, c[0].m);
    high = _mm_set_epi16(c[3].m, c[3].m, c[3].m, c[3].m, c[2].m, c[2].m, c[2].m, c[2].m);
    // With shifts 7, 8, 8, 9 the smallest is 7, delta is 0, 1, 1, 2 and spread is 2.
    delta = _mm_set_epi32(static_cast<int>(c[3].k - r.kMin), static_cast<int>(c[2].k - r.kMin),
                          static_cast<int>(c[1].k - r.kMin), static_cast<int>(c[0].k - r.kMin));
    fill = _mm_set1_epi32(static_cast<int>(background));
    haveCarried = false;
    return true;
  }

  // Column i needs source row Y - k. With those shifts and Y = 20, rows 13, 12 and 11 are loaded:
  // column 0 keeps its pixel from 13, columns 1 and 2 from 12, column 3 from 11. Each lane matches
  // exactly one d, so the OR never mixes pixels. All four pixels of every row are loaded, so Y -
  // kMax to Y - kMin must lie inside the picture.
  __m128i Gather(const PixelRows& s, int64_t Y) const {
    __m128i p = _mm_setzero_si128();
    for (int32_t d = 0; d <= spread; ++d) {
      const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(RowOf(s, Y - r.kMin - d) + x));
      p = _mm_or_si128(p, _mm_and_si128(row, _mm_cmpeq_epi32(delta, _mm_set1_epi32(d))));
    }
    return p;
  }

  void Row(const PixelRows& s, uint32_t* row, int64_t Y, uint32_t background) {
    uint32_t* out = row + x;
    if (Y < r.fill0 || Y >= r.fill1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), fill);
      // No keep is worked out for this row, so the next inside row must build its own.
      haveCarried = false;
    } else if (Y >= r.inside0 && Y < r.inside1) {
      // The first inside row of a run gathers row Y - 1 as well, so that row must be readable too.
      // The flag does not record which Y carried belongs to, so successive inside calls must raise
      // Y by exactly one.
      if (!haveCarried) carried = Keep4(Gather(s, Y - 1), low, high);
      const __m128i p = Gather(s, Y);
      const __m128i keep = Keep4(p, low, high);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Blend4(p, keep, carried));
      // Replaced only after the blend, which still needs the previous row's keep.
      carried = keep;
      haveCarried = true;
    } else {
      // Near the picture's edge some columns may read outside it, so each one is computed alone
      // with its own background weight.
      for (int i = 0; i < 4; ++i) out[i] = ColumnPixel(s, x + i, c[i], Y, background, bw[i]);
      haveCarried = false;
    }
  }
};
}  // namespace

void ShearSecond_SSE2(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background) {
  ShearSecondWith<4, ShearGroup4>(plan, target1, target2, background);
}

void BoxScale_SSE2(const PixelRows& source, const PixelRows& target) {
  BoxPlan plan;
  if (!PlanBox(source, target, &plan)) {
    BoxScale_C(source, target);
    return;
  }
  const uint32_t* rows[kBoxRowsMax];
  const __m128 area = _mm_set1_ps(static_cast<float>(plan.bx * plan.by));
  const BoxDivide divide = DivideBy(plan.bx * plan.by);
  // The 64-bit product keeps a very wide target from overflowing the comparison.
  const bool tiled = source.width == 4 * static_cast<int64_t>(target.width);
  for (int32_t k = 0; k < target.height; ++k) {
    const int32_t i = RowUpward(target, k);
    BoxRows(source, plan, i, rows);
    uint32_t* out = RowOf(target, i);
    const int32_t done = tiled ? BoxTiled4(rows, plan.by, 0, target.width, out, divide) : 0;
    // Starts after the pixels BoxTiled4 finished, or at column 0 when the widths are not exactly
    // four to one.
    for (int32_t j = done; j < target.width; ++j) {
      const int32_t x0 = BoxOrigin(j, plan.fx, plan.bx, source.width);
      // The mask clears the top byte of the packed pixel.
      out[j] = PackPixel(BoxMean4(BoxSum4(rows, plan.by, x0, plan.bx), area)) & 0x00FFFFFFu;
    }
  }
}

namespace {
// Blends two source rows into v, four floats per column, with column c0 at v[0]. For c0 = 10 and
// c1 = 17, columns 10 to 13 go together and 14 to 16 singly.
void CubicVertical4(const uint32_t* row0, const uint32_t* row1, int32_t c0, int32_t c1, float w0, float w1, float* v) {
  const __m128 a = _mm_set1_ps(w0), b = _mm_set1_ps(w1);
  int32_t x = c0;
  for (; x + 4 <= c1; x += 4) CubicColumns4(row0, row1, x, a, b, v + 4 * static_cast<size_t>(x - c0));
  for (; x < c1; ++x) CubicColumn4(row0, row1, x, a, b, v + 4 * static_cast<size_t>(x - c0));
}

// v covers only this piece and is indexed from c0, while baseX, weightX and out use the full
// target column X. With c0 = 10 and baseX[X] = 12, reading starts at v + 8.
void CubicHorizontal4(const float* v, const CubicPiece& piece, const int32_t* baseX, const float* weightX,
                      uint32_t* out) {
  int32_t X = piece.X0;
  for (; X + 4 <= piece.X1; X += 4) {
    const __m128i p0 = CubicPixel4(v + 4 * static_cast<size_t>(baseX[X] - piece.c0), weightX + 4 * static_cast<size_t>(X));
    const __m128i p1 = CubicPixel4(v + 4 * static_cast<size_t>(baseX[X + 1] - piece.c0), weightX + 4 * static_cast<size_t>(X + 1));
    const __m128i p2 = CubicPixel4(v + 4 * static_cast<size_t>(baseX[X + 2] - piece.c0), weightX + 4 * static_cast<size_t>(X + 2));
    const __m128i p3 = CubicPixel4(v + 4 * static_cast<size_t>(baseX[X + 3] - piece.c0), weightX + 4 * static_cast<size_t>(X + 3));
    // Both packs saturate and keep pixel order, so a channel that overshoots is clamped: -3
    // becomes 0 and 260 becomes 255.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + X),
                     _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
  }
  for (; X < piece.X1; ++X)
    out[X] = PackPixel(CubicPixel4(v + 4 * static_cast<size_t>(baseX[X] - piece.c0), weightX + 4 * static_cast<size_t>(X)));
}
}  // namespace

void CubicEnlarge_SSE2(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch) {
  const int32_t floats = CubicFloats(source, target);
  // Decided before anything is written, so the C version does the whole picture.
  if (floats < 8) {
    CubicEnlarge_C(source, target, scratch);
    return;
  }
  CubicWith(source, target, scratch, floats, CubicVertical4, CubicHorizontal4);
}
