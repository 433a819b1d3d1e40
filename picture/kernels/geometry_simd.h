// Steps shared by the SSE2 and AVX2 geometric kernels: 128-bit building blocks, the per-pixel code for
// edges and tails, and the loops around the vector bodies. Internal linkage only: the file is compiled
// once for SSE2 and once for AVX2, and the two copies must never merge.
//
// Rounding notes:
// - Shears: keep(c) = (c * m) >> 16 with the line's verified multiplier m equals trunc(w * c), and
//   keep(c) <= c, so c - keep(c) never borrows and the blend is a byte-wise add modulo 256.
// - Box: sums of at most 257 bytes fit 16 bits; trunc(sum / area) in single precision is exact because
//   the sum is exact in a float and a quotient below 256 that is not whole lies at least 1/257 below the
//   next integer, far more than half a float step there.
// - Cubic: the weights' a = 0 makes the outer taps +0; adding +0 * value to a sum that is never -0
//   changes nothing, so only the inner taps are added, in the plain kernel's order.
#pragma once
#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "geometry.h"
#include "support.h"

namespace {

inline uint32_t* RowOf(const PixelRows& rows, int64_t y) {
  return reinterpret_cast<uint32_t*>(rows.top - static_cast<ptrdiff_t>(y) * rows.rowBytes);
}

inline int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t Max64(int64_t a, int64_t b) { return a > b ? a : b; }

// ---- quarter turns ----

// Target columns per panel, target rows per block of a streaming panel, pixels read ahead in a source row.
enum { kTurnPanel = 64, kTurnBlock = 256, kTurnAhead = 256 };

// Transposes the 4 x 4 block of rows a, b, c, d: afterwards a holds column 0, b column 1 and so on.
inline void Transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i ab01 = _mm_unpacklo_epi32(a, b), ab23 = _mm_unpackhi_epi32(a, b);
  const __m128i cd01 = _mm_unpacklo_epi32(c, d), cd23 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(ab01, cd01);
  b = _mm_unpackhi_epi64(ab01, cd01);
  c = _mm_unpacklo_epi64(ab23, cd23);
  d = _mm_unpackhi_epi64(ab23, cd23);
}

inline void Store4(uint32_t* p, __m128i v, bool stream) {
  if (stream)
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  else
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Pixels from one row to the next (rows run downwards by rowBytes bytes).
inline ptrdiff_t Stride(const PixelRows& rows) { return -static_cast<ptrdiff_t>(rows.rowBytes) / 4; }

// The four columns c .. c + 3 of the rows r[0] .. r[3], column k stored at out[k * step] (step in
// pixels, negative to store them upwards).
inline void Columns4(const uint32_t* const* r, int32_t c, uint32_t* out, ptrdiff_t step) {
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[i] + c));
  Transpose4(v[0], v[1], v[2], v[3]);
  for (int i = 0; i < 4; ++i) Store4(out + i * step, v[i], false);
}

// The quarter turns work on panels of target columns x .. x + width - 1, that is as many source rows,
// walked down every target row in steps of a tile of n x n. A panel function handles target rows
// top .. bottom - 1 of one panel; a tile function one tile anywhere.
//
// A streaming panel reads differently: its source rows, read side by side, are as many streams
// through memory, and reading many streams at once measured much slower than reading a few (64 side by
// side take about twice as long as 8). So it fills a block of kTurnBlock target rows at a time, n source
// rows at a time along the whole block, in a buffer of the kernel's own (block x kTurnPanel pixels),
// and then writes the block out row by row past the caches: wide rows, each line filled by consecutive
// stores, which costs nothing, while the reads come from n streams. `columns(rows, column, out, step)`
// turns the n x n tile of rows[0 .. n - 1] at a source column. A turn to the right (Rotate90) reads its
// source rows from right to left: target rows y .. y + n - 1 are source columns W - 1 - y .. W - n - y,
// so column k of a tile read at W - n - y lands in target row y + n - 1 - k, and the prefetch looks to
// the left (staying inside the row). A turn to the left reads columns y .. y + n - 1 into rows y + k.
// The source rows of a panel: for Rotate90 rows x, x + 1, ..., for Rotate270 rows H - 1 - x downwards.
inline void PanelRows(const PixelRows& s, bool right, int32_t x, int32_t width, const uint32_t** rows) {
  for (int i = 0; i < width; ++i) rows[i] = RowOf(s, right ? x + i : s.height - 1 - x - i);
}

typedef void (*TileColumns)(const uint32_t* const* rows, int32_t column, uint32_t* out, ptrdiff_t step);
typedef void (*RowStream)(const uint32_t* in, uint32_t* out, int32_t count);

template <int n, bool right, TileColumns columns, RowStream stream>
void StreamTurnPanel(uint32_t (*block)[kTurnPanel], const PixelRows& s, const PixelRows& t, int32_t x,
                     int32_t width, int32_t top, int32_t bottom) {
  const uint32_t* rows[kTurnPanel];
  PanelRows(s, right, x, width, rows);
  const ptrdiff_t stride = Stride(t);
  for (int32_t y0 = top; y0 < bottom; y0 += kTurnBlock) {
    const int32_t count = bottom - y0 < kTurnBlock ? bottom - y0 : kTurnBlock;
    for (int q = 0; q < width; q += n)
      for (int32_t h = 0; h < count; h += n) {
        const int32_t column = right ? s.width - n - (y0 + h) : y0 + h;
        const int32_t ahead = right ? (column > kTurnAhead ? column - kTurnAhead : 0)
                                    : (column + kTurnAhead < s.width ? column + kTurnAhead : s.width - 1);
        for (int i = 0; i < n; ++i) _mm_prefetch(reinterpret_cast<const char*>(rows[q + i] + ahead), _MM_HINT_T0);
        if (right)
          columns(rows + q, column, &block[h + n - 1][q], -static_cast<ptrdiff_t>(kTurnPanel));
        else
          columns(rows + q, column, &block[h][q], static_cast<ptrdiff_t>(kTurnPanel));
      }
    uint32_t* out = RowOf(t, y0) + x;
    for (int32_t i = 0; i < count; ++i, out += stride) stream(block[i], out, width);
  }
}

// count pixels (a multiple of 4) from in to out, past the caches; both start 16-byte aligned.
inline void StreamRow4(const uint32_t* in, uint32_t* out, int32_t count) {
  for (int32_t q = 0; q < count; q += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + q), _mm_load_si128(reinterpret_cast<const __m128i*>(in + q)));
}

// A plain panel stores straight into the target, tile by tile down the panel; a tile function turns one
// tile anywhere, target pixels from (x, y). Rotate90: T(x, y) = S(W - 1 - y, x); Rotate270:
// T(x, y) = S(y, H - 1 - x).
template <int n, bool right, TileColumns columns>
void PlainTurnPanel(const PixelRows& s, const PixelRows& t, int32_t x, int32_t width, int32_t top, int32_t bottom) {
  const uint32_t* rows[kTurnPanel];
  PanelRows(s, right, x, width, rows);
  const ptrdiff_t stride = Stride(t);
  for (int32_t y = top; y < bottom; y += n) {
    uint32_t* out = RowOf(t, y) + x;
    for (int q = 0; q < width; q += n) {
      if (right)
        columns(rows + q, s.width - n - y, out + (n - 1) * stride + q, -stride);
      else
        columns(rows + q, y, out + q, stride);
    }
  }
}

template <int n, bool right, TileColumns columns>
void TurnTile(const PixelRows& s, const PixelRows& t, int32_t x, int32_t y) {
  PlainTurnPanel<n, right, columns>(s, t, x, n, y, y + n);
}

// Targets of this many bytes and more are written with streaming stores (past the caches): they are far
// larger than the caches and freshly made, so ordinary stores would first read every line of them.
const int64_t kStreamBytes = int64_t{16} << 20;

inline int64_t TargetBytes(const PixelRows& t) {
  const int64_t rowBytes = t.rowBytes < 0 ? -static_cast<int64_t>(t.rowBytes) : t.rowBytes;
  return rowBytes * t.height;
}

// Whether a quarter turn streams its target: large, and rows that share one alignment; *first is then
// the first column that starts a cache line.
inline bool StreamTarget(const PixelRows& t, int32_t* first) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(t.top);
  if (t.rowBytes % 64 != 0 || address % 4 != 0 || TargetBytes(t) < kStreamBytes) return false;
  *first = static_cast<int32_t>(((64 - address % 64) % 64) / 4);
  return *first < t.width;
}

// Whether a kernel that writes whole rows in order streams its target: large, with whole-word pixels
// (each row then reaches an aligned address after a few pixels).
inline bool StreamRows(const PixelRows& t) {
  return reinterpret_cast<uintptr_t>(t.top) % 4 == 0 && t.rowBytes % 4 == 0 && TargetBytes(t) >= kStreamBytes;
}

// The pixels from out up to the first address that is a multiple of `bytes`, at most count.
inline int32_t HeadPixels(const uint32_t* out, int32_t count, uint32_t bytes) {
  const int32_t head = static_cast<int32_t>(((bytes - reinterpret_cast<uintptr_t>(out) % bytes) % bytes) / 4);
  return head < count ? head : count;
}

// A quarter turn in tiles of n x n: panels from the first column that starts a cache line (when
// streaming, else from column 0), `panel` columns wide and then one narrower panel of whole cache lines
// (whole tiles when not streaming) for what is left, single tiles on both sides of them, and what no
// tile covers one pixel at a time through `pixel`. The tiles cover target rows from `top` (below n),
// chosen so that their source loads are aligned. A panel function takes its first column and width.
template <int n, int panel, class Panel, class StreamPanel, class Tile, class PixelMap>
void Turn(const PixelRows& s, const PixelRows& t, int32_t top, Panel plainPanel, StreamPanel streamPanel,
          Tile tile, PixelMap pixel) {
  if (top + n > t.height) top = 0;
  const int32_t bottom = top + (t.height - top) / n * n;
  int32_t first = 0;
  const bool stream = StreamTarget(t, &first);
  if (!stream) first = 0;
  const int32_t unit = stream ? 16 : n;  // a streamed panel writes whole cache lines of 16 pixels
  int32_t last = first;
  while (last < t.width) {
    const int32_t remaining = (t.width - last) / unit * unit;
    const int32_t width = remaining < panel ? remaining : panel;
    if (width == 0) break;
    if (stream)
      streamPanel(s, t, last, width, top, bottom);
    else
      plainPanel(s, t, last, width, top, bottom);
    last += width;
  }
  if (stream) _mm_sfence();
  int32_t left = 0, right = last;
  for (; left + n <= first; left += n)
    for (int32_t y = top; y < bottom; y += n) tile(s, t, left, y);
  for (; right + n <= t.width; right += n)
    for (int32_t y = top; y < bottom; y += n) tile(s, t, right, y);
  for (int32_t y = 0; y < t.height; ++y) {
    uint32_t* out = RowOf(t, y);
    if (y >= top && y < bottom) {
      for (int32_t x = left; x < first; ++x) out[x] = pixel(s, x, y);
      for (int32_t x = right; x < t.width; ++x) out[x] = pixel(s, x, y);
    } else {
      for (int32_t x = 0; x < t.width; ++x) out[x] = pixel(s, x, y);
    }
  }
}

// The first target row of the tiles whose source loads of n pixels start at a multiple of 4 n bytes,
// when all source rows share one alignment. A quarter turn to the right reads source columns
// W - n - y .. W - 1 - y for target rows y .. y + n - 1, one to the left columns y .. y + n - 1.
inline int32_t AlignedTop(const PixelRows& s, int n, bool right) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(s.top);
  if (address % 4 != 0 || s.rowBytes % (4 * n) != 0) return 0;
  const int32_t pixels = static_cast<int32_t>(address / 4 % static_cast<uintptr_t>(n));
  return right ? (pixels + s.width) % n : (n - pixels) % n;
}

inline uint32_t Rotate90Pixel(const PixelRows& s, int32_t x, int32_t y) { return RowOf(s, x)[s.width - 1 - y]; }
inline uint32_t Rotate270Pixel(const PixelRows& s, int32_t x, int32_t y) { return RowOf(s, s.height - 1 - x)[y]; }

// ---- mirrors ----

// Pixels prefetched ahead of a reversal, which reads its source rows backwards (the processor's own
// prefetching follows backward streams less eagerly).
enum { kReverseAhead = 256 };

// out[x] = in[width - 1 - x]. When streaming, the first pixels go one at a time up to an address that
// is a multiple of `alignment`, then `body` (which returns the first x it did not do) and the 128-bit
// steps stream whole vectors; the caller fences once at the end.
template <class Body>
void ReverseRow(const uint32_t* in, uint32_t* out, int32_t width, bool stream, uint32_t alignment, Body body) {
  const int32_t head = stream ? HeadPixels(out, width, alignment) : 0;
  for (int32_t x = 0; x < head; ++x) out[x] = in[width - 1 - x];
  // The rest is the reversal of the first width - head source pixels.
  out += head;
  width -= head;
  int32_t x = body(in, out, width, stream);
  for (; x + 4 <= width; x += 4) {
    const int32_t from = width - 4 - x;
    _mm_prefetch(reinterpret_cast<const char*>(in + (from > kReverseAhead ? from - kReverseAhead : 0)), _MM_HINT_T0);
    Store4(out + x, _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from)), 0x1B), stream);
  }
  for (; x < width; ++x) out[x] = in[width - 1 - x];
}

// The half turn (upsideDown) and the horizontal mirror: each target row is a source row reversed. The
// half turn walks its target from the last row up, so that it reads its source in the same direction
// as the mirror does.
template <class Body>
void ReverseRows(const PixelRows& source, const PixelRows& target, bool upsideDown, uint32_t alignment, Body body) {
  const bool stream = StreamRows(target);
  for (int32_t i = 0; i < target.height; ++i) {
    const int32_t y = upsideDown ? target.height - 1 - i : i;
    ReverseRow(RowOf(source, upsideDown ? source.height - 1 - y : y), RowOf(target, y), target.width, stream,
               alignment, body);
  }
  if (stream) _mm_sfence();
}

// The vertical mirror: rows copied, streamed through `body` (as in ReverseRow) when the target is large.
template <class Body>
void CopyRowsUpsideDown(const PixelRows& source, const PixelRows& target, uint32_t alignment, Body body) {
  if (!StreamRows(target)) {
    VMirrorRows_C(source, target);
    return;
  }
  for (int32_t y = 0; y < target.height; ++y) {
    const uint32_t* in = RowOf(source, source.height - 1 - y);
    uint32_t* out = RowOf(target, y);
    const int32_t head = HeadPixels(out, target.width, alignment);
    for (int32_t x = 0; x < head; ++x) out[x] = in[x];
    const int32_t width = target.width - head;
    in += head;
    out += head;
    int32_t x = body(in, out, width);
    for (; x + 4 <= width; x += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)));
    for (; x < width; ++x) out[x] = in[x];
  }
  _mm_sfence();
}

// ---- shears ----

// keep(c) of the three colour bytes of p.
inline uint32_t KeepWord(uint32_t p, uint32_t m) {
  return (((p & 0xFF) * m) >> 16) | (((((p >> 8) & 0xFF) * m) >> 16) << 8) | (((((p >> 16) & 0xFF) * m) >> 16) << 16);
}

// (p - keep + carried) mod 256 in each colour byte, fourth byte 0.
inline uint32_t BlendWord(uint32_t p, uint32_t keep, uint32_t carried) {
  uint32_t word = 0;
  for (int shift = 0; shift < 24; shift += 8)
    word |= ((((p >> shift) & 0xFF) - ((keep >> shift) & 0xFF) + ((carried >> shift) & 0xFF)) & 0xFF) << shift;
  return word;
}

// keep of every byte of four pixels; low and high hold the multipliers of pixels 0, 1 and 2, 3, each in
// its pixel's four 16-bit lanes.
inline __m128i Keep4(__m128i p, __m128i low, __m128i high) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(p, zero), low),
                          _mm_mulhi_epu16(_mm_unpackhi_epi8(p, zero), high));
}

inline __m128i Blend4(__m128i p, __m128i keep, __m128i carried) {
  return _mm_and_si128(_mm_add_epi8(_mm_sub_epi8(p, keep), carried), _mm_set1_epi32(0x00FFFFFF));
}

// A multiplier in all eight 16-bit lanes.
inline __m128i Multiplier4(uint32_t m) { return _mm_set1_epi16(static_cast<short>(m)); }

// One skewed row: in[i] (i < count) lands at out[i + k] where that lies in 0 .. length - 1, the
// trailing blend at out[count + k], the background everywhere else. `body` writes pixels i .. end - 1
// in whole vectors from i >= 1, given keep(in[i - 1]) in *carried, and returns where it stopped with the
// keep of the pixel before that in *carried.
template <class Body>
void SkewRowWith(const uint32_t* in, int32_t count, uint32_t* out, int32_t length, int32_t k, uint32_t m,
                 uint32_t background, Body body) {
  const int64_t shift = k;
  const int64_t head = Min64(Max64(shift, 0), length);
  for (int64_t x = 0; x < head; ++x) out[x] = background;
  for (int64_t x = Max64(shift + count + 1, 0); x < length; ++x) out[x] = background;
  const uint32_t bw = KeepWord(background, m);
  const int64_t end = Min64(count, length - shift);
  int64_t i = Max64(0, -shift);
  if (i < end) {
    uint32_t carried = i == 0 ? bw : KeepWord(in[i - 1], m);
    if (i == 0) {
      const uint32_t keep = KeepWord(in[0], m);
      out[shift] = BlendWord(in[0], keep, carried);
      carried = keep;
      i = 1;
    }
    i = body(in, out, shift, i, end, m, &carried);
    for (; i < end; ++i) {
      const uint32_t keep = KeepWord(in[i], m);
      out[i + shift] = BlendWord(in[i], keep, carried);
      carried = keep;
    }
  }
  const int64_t trailing = shift + count;
  if (trailing >= 0 && trailing < length)
    out[trailing] = BlendWord(background, bw, count > 0 ? KeepWord(in[count - 1], m) : bw);
}

// The vector body of SkewRowWith, four pixels at a time.
inline int64_t SkewBody4(const uint32_t* in, uint32_t* out, int64_t shift, int64_t i, int64_t end, uint32_t m,
                         uint32_t* carried) {
  if (i + 4 > end) return i;
  const __m128i mv = Multiplier4(m);
  __m128i previous = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(*carried)), 12);
  for (; i + 4 <= end; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i keep = Keep4(p, mv, mv);
    const __m128i shifted = _mm_or_si128(_mm_slli_si128(keep, 4), _mm_srli_si128(previous, 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (i + shift)), Blend4(p, keep, shifted));
    previous = keep;
  }
  *carried = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(previous, 12)));
  return i;
}

// The horizontal shears: rows of `from` into rows of `to`, each row's shift from `offset`.
template <class Offset, class Body>
void ShearRows(const PixelRows& from, const PixelRows& to, int32_t rows, uint32_t background, Offset offset,
               Body body) {
  for (int32_t y = 0; y < rows; ++y) {
    double w;
    const int32_t k = offset(y, &w);
    uint32_t m;
    if (KeepMultiplier(w, &m))
      SkewRowWith(RowOf(from, y), from.width, RowOf(to, y), to.width, k, m, background, body);
    else
      SkewRow(from, to, y, k, w, background);
  }
}

template <class Body>
void ShearFirstWith(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background,
                    Body body) {
  const double t = plan.halfTangent;
  ShearRows(source, target1, plan.sourceHeight, background,
            [t](int32_t y, double* w) {
              const double g = (y + 0.5) * t;
              const int32_t k = static_cast<int32_t>(floor(g));
              *w = g - k;
              return k;
            },
            body);
}

template <class Body>
void ShearThirdWith(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background,
                    Body body) {
  const double t = plan.halfTangent;
  double o = -(plan.sourceWidth - 1) * plan.sine * t;
  ShearRows(target2, target3, target3.height, background,
            [t, &o](int32_t, double* w) {
              const int32_t k = static_cast<int32_t>(floor(o));
              *w = o - k;
              o = o + t;
              return k;
            },
            body);
}

// One column of the vertical shear as the plain kernel defines it, for target rows y0 .. y1 - 1.
struct ShearColumn {
  int32_t k;
  uint32_t m;
  bool fits;  // m reproduces the column's table
  double w;
};

inline uint32_t ColumnPixel(const PixelRows& s, int32_t x, const ShearColumn& c, int64_t Y, uint32_t background,
                            uint32_t bw) {
  const int64_t y = Y - c.k;
  if (y < 0 || y > s.height) return background;
  const uint32_t carried = y == 0 ? bw : KeepWord(RowOf(s, y - 1)[x], c.m);
  if (y == s.height) return BlendWord(background, bw, carried);
  const uint32_t p = RowOf(s, y)[x];
  return BlendWord(p, KeepWord(p, c.m), carried);
}

enum { kShearSpan = 512 };  // columns walked down together

// What a group of columns needs for its rows: the rows where all of them are background, where all
// read two source pixels inside the picture, and the spread of their shifts.
struct GroupRange {
  int64_t kMin, kMax;
  int64_t inside0, inside1;  // target rows inside0 .. inside1 - 1 read rows 1 .. H - 1 in every column
  int64_t fill0, fill1;      // target rows outside fill0 .. fill1 - 1 are background in every column
};

inline GroupRange RangeOf(const ShearColumn* c, int n, int32_t height) {
  GroupRange r;
  r.kMin = r.kMax = c[0].k;
  for (int i = 1; i < n; ++i) {
    r.kMin = Min64(r.kMin, c[i].k);
    r.kMax = Max64(r.kMax, c[i].k);
  }
  r.inside0 = r.kMax + 1;
  r.inside1 = r.kMin + height;
  r.fill0 = r.kMin;
  r.fill1 = r.kMax + height + 1;
  return r;
}

// The vertical shear: spans of kShearSpan columns walked down every target row together, so that each
// target row is written in runs of a span and each source row read in short runs that stay cached
// while the window of rows slides over them (22 KiB of group state on the stack). Within a span, groups of n columns whose multipliers
// exist and whose shifts differ by at most n go through Group (Start once, then Row for each target
// row), the other columns with multipliers one pixel at a time, and columns without one through the
// plain SkewColumn.
template <int n, class Group>
void ShearSecondWith(const ShearPlan& plan, const PixelRows& s, const PixelRows& t, uint32_t background) {
  const double sine = plan.sine;
  double o = (plan.sourceWidth - 1) * sine;
  ShearColumn columns[kShearSpan];
  Group groups[kShearSpan / n];
  int32_t singles[kShearSpan];
  uint32_t singleBw[kShearSpan];
  for (int32_t xs = 0; xs < t.width; xs += kShearSpan) {
    const int32_t count = static_cast<int32_t>(Min64(kShearSpan, t.width - xs));
    for (int32_t j = 0; j < count; ++j) {
      ShearColumn& c = columns[j];
      c.k = static_cast<int32_t>(floor(o));
      c.w = o - c.k;
      c.fits = KeepMultiplier(c.w, &c.m);
      if (!c.fits) SkewColumn(s, t, xs + j, c.k, c.w, background);
      o = o - sine;
    }
    int groupCount = 0, singleCount = 0;
    int32_t j = 0;
    for (; j < count; j += n) {
      bool all = j + n <= count;
      for (int32_t i = 0; all && i < n; ++i) all = columns[j + i].fits;
      if (all && groups[groupCount].Start(s, xs + j, columns + j, background)) {
        ++groupCount;
        continue;
      }
      for (int32_t i = j; i < j + n && i < count; ++i)
        if (columns[i].fits) {
          singleBw[singleCount] = KeepWord(background, columns[i].m);
          singles[singleCount++] = i;
        }
    }
    for (int32_t Y = 0; Y < t.height; ++Y) {
      uint32_t* out = RowOf(t, Y);
      for (int g = 0; g < groupCount; ++g) groups[g].Row(s, out, Y, background);
      for (int i = 0; i < singleCount; ++i) {
        const int32_t x = xs + singles[i];
        out[x] = ColumnPixel(s, x, columns[singles[i]], Y, background, singleBw[i]);
      }
    }
  }
}

// ---- box scaling ----

// The box sums of one target pixel: by rows from `rows` (row pointers), bx pixels from column x0, in
// 16-bit lanes, folded to one pixel's four sums in the low 64 bits.
inline __m128i BoxSum4(const uint32_t* const* rows, int32_t by, int32_t x0, int32_t bx) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sum = zero;
  for (int32_t r = 0; r < by; ++r) {
    const uint32_t* in = rows[r] + x0;
    int32_t x = 0;
    for (; x + 4 <= bx; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpackhi_epi8(p, zero)));
    }
    if (x + 2 <= bx) {
      sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + x)), zero));
      x += 2;
    }
    if (x < bx) sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(in[x])), zero));
  }
  return _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
}

// trunc(sum / area) of the four 16-bit sums in the low 64 bits, as four 32-bit lanes.
inline __m128i BoxMean4(__m128i sums, __m128 area) {
  const __m128 s = _mm_cvtepi32_ps(_mm_unpacklo_epi16(sums, _mm_setzero_si128()));
  return _mm_cvttps_epi32(_mm_div_ps(s, area));
}

// What a box scaling needs per target row and column: the box origin as the plain kernel finds it.
struct BoxPlan {
  double fx, fy;
  int32_t bx, by;
};

inline bool PlanBox(const PixelRows& source, const PixelRows& target, BoxPlan* plan) {
  plan->fx = static_cast<double>(source.width) / target.width;
  plan->fy = static_cast<double>(source.height) / target.height;
  plan->bx = static_cast<int32_t>(ceil(plan->fx));
  plan->by = static_cast<int32_t>(ceil(plan->fy));
  return static_cast<int64_t>(plan->bx) * plan->by <= 257;
}

inline int32_t BoxOrigin(int32_t j, double f, int32_t box, int32_t size) {
  const int32_t origin = static_cast<int32_t>(j * f);
  return origin > size - box ? size - box : origin;
}

enum { kBoxRowsMax = 257 };

// Pixels prefetched ahead in each source row of a box scaling that tiles its rows: the rows are read
// side by side, more streams than the processor's own prefetching keeps busy.
enum { kBoxAhead = 512 };

// trunc(sum / area) of 16-bit sums: a shift when the area is a power of two, else the division in
// single precision.
struct BoxDivide {
  int shift;  // -1 when the area is no power of two
  float area;
};

inline BoxDivide DivideBy(int32_t area) {
  BoxDivide d = {-1, static_cast<float>(area)};
  for (int k = 0; k < 16; ++k)
    if (area == 1 << k) d.shift = k;
  return d;
}

inline __m128i Divide4(__m128i sums, const BoxDivide& d) {
  if (d.shift >= 0) return _mm_srli_epi16(sums, d.shift);
  const __m128i zero = _mm_setzero_si128();
  const __m128 area = _mm_set1_ps(d.area);
  const __m128i low = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(sums, zero)), area));
  const __m128i high = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(sums, zero)), area));
  return _mm_packs_epi32(low, high);
}

// Boxes four pixels wide that tile the source rows (source width = 4 x target width, so box j starts
// at column 4 j): four target pixels per step from by rows, written from out[j0]; returns where it
// stopped.
inline int32_t BoxTiled4(const uint32_t* const* rows, int32_t by, int32_t j0, int32_t width, uint32_t* out,
                         const BoxDivide& d) {
  const __m128i zero = _mm_setzero_si128();
  int32_t j = j0;
  for (; j + 4 <= width; j += 4) {
    __m128i sum[4] = {zero, zero, zero, zero};
    for (int32_t r = 0; r < by; ++r) {
      const uint32_t* in = rows[r] + 4 * static_cast<size_t>(j);
      for (int q = 0; q < 4; ++q) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * q));
        sum[q] = _mm_add_epi16(sum[q], _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpackhi_epi8(p, zero)));
      }
    }
    for (int q = 0; q < 4; ++q) sum[q] = _mm_add_epi16(sum[q], _mm_srli_si128(sum[q], 8));
    const __m128i means01 = Divide4(_mm_unpacklo_epi64(sum[0], sum[1]), d);
    const __m128i means23 = Divide4(_mm_unpacklo_epi64(sum[2], sum[3]), d);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                     _mm_and_si128(_mm_packus_epi16(means01, means23), _mm_set1_epi32(0x00FFFFFF)));
  }
  return j;
}

// A target row's source row pointers.
inline void BoxRows(const PixelRows& source, const BoxPlan& plan, int32_t i, const uint32_t** rows) {
  const int32_t y0 = BoxOrigin(i, plan.fy, plan.by, source.height);
  for (int32_t r = 0; r < plan.by; ++r) rows[r] = RowOf(source, y0 + r);
}

// ---- cubic enlargement ----

// The columns of one piece of a target row: target columns X0 .. X1 - 1 read source columns c0 .. c1 - 1
// (c1 may be W, a column of zeros that stands for the skipped tap).
struct CubicPiece {
  int32_t X0, X1, c0, c1;
};

// The next piece from target column X0, at most `columns` source columns wide (at least 2).
inline CubicPiece NextPiece(const int32_t* baseX, int32_t X0, int32_t width, int32_t W, int32_t columns) {
  CubicPiece p;
  p.X0 = X0;
  p.c0 = baseX[X0];
  const int64_t limit = Min64(static_cast<int64_t>(p.c0) + columns, static_cast<int64_t>(W) + 1);
  int32_t X = X0;
  while (X < width && baseX[X] + 1 < limit) ++X;
  p.X1 = X;
  p.c1 = static_cast<int32_t>(Min64(limit, W));
  return p;
}

// The vertical pass of one target row for source columns c0 .. c1 - 1 into v (four floats per column):
// v = (0 + w0 * S(x, bY)) + w1 * S(x, bY + 1), the second term only where that row exists.
inline void CubicColumn4(const uint32_t* row0, const uint32_t* row1, int32_t x, __m128 w0, __m128 w1, float* v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row0[x])), zero), zero);
  __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(w0, _mm_cvtepi32_ps(a)));
  if (row1) {
    const __m128i b = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row1[x])), zero), zero);
    sum = _mm_add_ps(sum, _mm_mul_ps(w1, _mm_cvtepi32_ps(b)));
  }
  _mm_storeu_ps(v, sum);
}

// The vertical pass for four source columns from x: the same sums as CubicColumn4.
inline void CubicColumns4(const uint32_t* row0, const uint32_t* row1, int32_t x, __m128 w0, __m128 w1, float* v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + x));
  const __m128i a01 = _mm_unpacklo_epi8(a, zero), a23 = _mm_unpackhi_epi8(a, zero);
  __m128 s0 = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(w0, _mm_cvtepi32_ps(_mm_unpacklo_epi16(a01, zero))));
  __m128 s1 = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(w0, _mm_cvtepi32_ps(_mm_unpackhi_epi16(a01, zero))));
  __m128 s2 = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(w0, _mm_cvtepi32_ps(_mm_unpacklo_epi16(a23, zero))));
  __m128 s3 = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(w0, _mm_cvtepi32_ps(_mm_unpackhi_epi16(a23, zero))));
  if (row1) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + x));
    const __m128i b01 = _mm_unpacklo_epi8(b, zero), b23 = _mm_unpackhi_epi8(b, zero);
    s0 = _mm_add_ps(s0, _mm_mul_ps(w1, _mm_cvtepi32_ps(_mm_unpacklo_epi16(b01, zero))));
    s1 = _mm_add_ps(s1, _mm_mul_ps(w1, _mm_cvtepi32_ps(_mm_unpackhi_epi16(b01, zero))));
    s2 = _mm_add_ps(s2, _mm_mul_ps(w1, _mm_cvtepi32_ps(_mm_unpacklo_epi16(b23, zero))));
    s3 = _mm_add_ps(s3, _mm_mul_ps(w1, _mm_cvtepi32_ps(_mm_unpackhi_epi16(b23, zero))));
  }
  _mm_storeu_ps(v, s0);
  _mm_storeu_ps(v + 4, s1);
  _mm_storeu_ps(v + 8, s2);
  _mm_storeu_ps(v + 12, s3);
}

// The four bytes of one target pixel from the row buffer: (0.5 + w0 * v(bX)) + w1 * v(bX + 1), limited
// to 0 .. 255 and truncated, as four 32-bit lanes.
inline __m128i CubicPixel4(const float* v, const float* weights) {
  const __m128 w = _mm_loadu_ps(weights);
  const __m128 w0 = _mm_shuffle_ps(w, w, 0x55), w1 = _mm_shuffle_ps(w, w, 0xAA);
  __m128 acc = _mm_add_ps(_mm_set1_ps(0.5f), _mm_mul_ps(w0, _mm_loadu_ps(v)));
  acc = _mm_add_ps(acc, _mm_mul_ps(w1, _mm_loadu_ps(v + 4)));
  // acc <= 0 gives 0 and acc >= 255 gives 255 through the saturating packs that follow.
  return _mm_cvttps_epi32(_mm_min_ps(acc, _mm_set1_ps(255.0f)));
}

inline uint32_t PackPixel(__m128i lanes) {
  const __m128i words = _mm_packs_epi32(lanes, lanes);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The enlargement with the position tables filled; `vertical` fills v for one piece, `horizontal`
// writes its target pixels.
template <class Vertical, class Horizontal>
void CubicWith(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch, int32_t floats,
               Vertical vertical, Horizontal horizontal) {
  const int32_t W = source.width, H = source.height;
  CubicPositions(W, target.width, scratch.baseX, scratch.weightX);
  CubicPositions(H, target.height, scratch.baseY, scratch.weightY);
  const int32_t columns = floats / 4;
  float* v = scratch.row;
  for (int32_t Y = 0; Y < target.height; ++Y) {
    const int32_t bY = scratch.baseY[Y];
    const float* wY = scratch.weightY + 4 * static_cast<size_t>(Y);
    const uint32_t* row0 = RowOf(source, bY);
    const uint32_t* row1 = bY + 1 < H ? RowOf(source, bY + 1) : nullptr;
    uint32_t* out = RowOf(target, Y);
    for (int32_t X0 = 0; X0 < target.width;) {
      const CubicPiece piece = NextPiece(scratch.baseX, X0, target.width, W, columns);
      vertical(row0, row1, piece.c0, piece.c1, wY[1], wY[2], v);
      if (piece.c1 - piece.c0 < columns && piece.c1 == W) memset(v + 4 * static_cast<size_t>(W - piece.c0), 0, 16);
      horizontal(v, piece, scratch.baseX, scratch.weightX, out);
      X0 = piece.X1;
    }
  }
}

// The floats of the scratch row (AllocateCubicScratch sizes it from the larger side).
inline int32_t CubicFloats(const PixelRows& source, const PixelRows& target) {
  int32_t n = target.width > target.height ? target.width : target.height;
  if (source.width > n) n = source.width;
  return n;
}

}  // namespace
