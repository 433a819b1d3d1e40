/*
 * Turns, mirrors, shears and resizes pictures of 32-bit pixels from a source into a separate
 * target. The _C functions are the plain kernels; the names without a suffix go through a table of
 * function pointers filled once from the processor's features. A free rotation starts with
 * PlanShearRotation, whose sizes the three targets must have, and then runs the first, second and
 * third shear in that order, each reading what the one before it wrote. Cubic enlargement fills
 * position and weight tables in a scratch block, then filters down the columns before it filters
 * along the rows.
 */
#include "geometry.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "cpu.h"
#include "support.h"

void Rotate90Rows_C(const PixelRows& source, const PixelRows& target) {
  // Target row y is source column W - 1 - y, read top to bottom.
  for (int32_t y = 0; y < target.height; ++y) {
    uint32_t* out = target.Row(y);
    const int32_t column = source.width - 1 - y;
    // Each target pixel comes from another source row, so the target's width must not exceed the
    // source's height.
    for (int32_t x = 0; x < target.width; ++x) out[x] = source.Row(x)[column];
  }
}

// Takes the rows from the bottom and each row from its right end. The two pictures must not share
// memory, or pixels would be overwritten before they are read.
void Rotate180Rows_C(const PixelRows& source, const PixelRows& target) {
  for (int32_t y = 0; y < target.height; ++y) {
    uint32_t* out = target.Row(y);
    const uint32_t* in = source.Row(source.height - 1 - y);
    for (int32_t x = 0; x < target.width; ++x) out[x] = in[source.width - 1 - x];
  }
}

void Rotate270Rows_C(const PixelRows& source, const PixelRows& target) {
  // Target row y is source column y, read bottom to top.
  for (int32_t y = 0; y < target.height; ++y) {
    uint32_t* out = target.Row(y);
    for (int32_t x = 0; x < target.width; ++x) out[x] = source.Row(source.height - 1 - x)[y];
  }
}

void HMirrorRows_C(const PixelRows& source, const PixelRows& target) {
  for (int32_t y = 0; y < target.height; ++y) {
    uint32_t* out = target.Row(y);
    const uint32_t* in = source.Row(y);
    for (int32_t x = 0; x < target.width; ++x) out[x] = in[source.width - 1 - x];
  }
}

void VMirrorRows_C(const PixelRows& source, const PixelRows& target) {
  const size_t bytes = static_cast<size_t>(target.width) * 4;
  for (int32_t y = 0; y < target.height; ++y) memcpy(target.Row(y), source.Row(source.height - 1 - y), bytes);
}

bool NormaliseAngle(double angle, double* normalised) {
  // fmod is exact, so this is the remainder that repeated subtraction of 360 reaches, also for
  // angles far too large to step through.
  double r = fmod(angle, 360.0);
  // An infinite or NaN angle makes fmod return NaN, the one value that differs from itself.
  if (r != r) return false;
  // fmod keeps the sign of the angle: -450 leaves -90, which becomes 270.
  if (r < 0) r += 360.0;
  if (r >= 360.0) r = 0.0;  // a tiny negative remainder rounds up to 360
  *normalised = r;
  return true;
}

namespace {
inline uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// trunc(w * v) for every channel value of one skew.
void KeepTable(double w, uint8_t table[256]) {
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(static_cast<int32_t>(w * v));
}

// One skewed line: count pixels read through `in`, written through `out` at position i + k when it
// lies in 0 .. length - 1, both accessed with a stride in pixels.
void SkewLine(const uint32_t* in, ptrdiff_t inStride, int32_t count, uint32_t* out, ptrdiff_t outStride,
              int32_t length, int32_t k, double w, uint32_t background) {
  for (int32_t i = 0; i < length; ++i) out[i * outStride] = background;
  uint8_t keep[256];
  KeepTable(w, keep);
  const uint32_t bw[3] = {keep[Channel(background, 0)], keep[Channel(background, 8)],
                          keep[Channel(background, 16)]};
  // What the pixel before passed on, per channel. Before the first pixel that is the background's
  // own share, so the leading edge blends into the background.
  uint32_t prev[3] = {bw[0], bw[1], bw[2]};
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t p = in[i * inStride];
    uint32_t word = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t value = Channel(p, 8 * c);
      const uint32_t left = keep[value];
      // With w = 0.25 on a black background, values 100 and 200 keep 25 and 50: the line becomes
      // 100 - 25 + 0 = 75, then 200 - 50 + 25 = 175, then 50 in the position after them, so the
      // total of 300 is preserved.
      word |= ((value - left + prev[c]) & 0xFF) << (8 * c);
      prev[c] = left;
    }
    // Only the write is clipped. The carry is updated for pixels outside the target too, because
    // the first one inside needs its neighbour's share; the sum is 64-bit so that i + k cannot
    // overflow.
    const int64_t position = static_cast<int64_t>(i) + k;
    if (position >= 0 && position < length) out[position * outStride] = word;
  }
  // The last pixel's share lands one position past it, topped up with the background.
  const int64_t position = static_cast<int64_t>(count) + k;
  if (position >= 0 && position < length) {
    uint32_t word = 0;
    for (int c = 0; c < 3; ++c) word |= ((Channel(background, 8 * c) - bw[c] + prev[c]) & 0xFF) << (8 * c);
    out[position * outStride] = word;
  }
}

// Pixels from one row to the next, in words (rows run downwards by rowBytes bytes).
inline ptrdiff_t RowStride(const PixelRows& rows) { return -static_cast<ptrdiff_t>(rows.rowBytes) / 4; }

// Rounds down also below zero, where a plain cast would round towards it: an offset of -2.25 gives
// k = -3 and w = 0.75, while a cast would give -2 and a negative fraction.
inline int32_t Floor(double value) { return static_cast<int32_t>(floor(value)); }
}  // namespace

void SkewRow(const PixelRows& source, const PixelRows& target, int32_t y, int32_t k, double w,
             uint32_t background) {
  SkewLine(source.Row(y), 1, source.width, target.Row(y), 1, target.width, k, w, background);
}

void SkewColumn(const PixelRows& source, const PixelRows& target, int32_t x, int32_t k, double w,
                uint32_t background) {
  SkewLine(source.Row(0) + x, RowStride(source), source.height, target.Row(0) + x, RowStride(target),
           target.height, k, w, background);
}

bool KeepMultiplier(double w, uint32_t* multiplier) {
  // Written as a negated test so that NaN is refused too.
  if (!(w >= 0.0 && w < 1.0)) return false;
  uint8_t keep[256];
  KeepTable(w, keep);
  // Every trunc(w * c) that is the exact floor is matched by the m of the interval that holds w: it is
  // wider than 2^-16 (consecutive fractions with denominators up to 255 lie at least 1/64770 apart).
  const uint32_t first = static_cast<uint32_t>(w * 65536.0);
  // The lower candidate can fall just short. For w = 1/3 it is 21845, and 3 * 21845 = 65535 shifts
  // to 0 although trunc(w * 3) is 1; 21846 gives 65538, which shifts to 1.
  for (uint32_t m = first; m <= first + 1 && m <= 0xFFFF; ++m) {
    int c = 0;
    while (c < 256 && ((static_cast<uint32_t>(c) * m) >> 16) == keep[c]) ++c;
    if (c == 256) {
      *multiplier = m;
      return true;
    }
  }
  return false;
}

bool PlanShearRotation(int32_t width, int32_t height, double degrees, ShearPlan* plan) {
  if (width <= 0 || height <= 0) return false;
  const double pi = 3.141592653589793;
  const double theta = degrees * pi / 180;
  const double s = sin(theta);
  const double t = tan(theta / 2);
  const double c = cos(theta);
  const double W = width, H = height;
  // Each size is below W + H + 1 for 0 < degrees < 90; checked in 64 bits all the same.
  const int64_t width1 = static_cast<int64_t>(width) + TruncSaturated64(H * t);
  // For 100 x 100 at 30 degrees, width1 is 100 + trunc(26.79) = 126, and height2 and width3 are
  // both trunc(136.60) + 1 = 137.
  const int64_t height2 = TruncSaturated64(H * c + W * s) + 1;
  const int64_t width3 = TruncSaturated64(W * c + H * s) + 1;
  if (width1 < 1 || width1 > INT32_MAX || height2 < 1 || height2 > INT32_MAX || width3 < 1 ||
      width3 > INT32_MAX)
    return false;
  // The plan is written only now, so a failed call leaves it as it was.
  plan->sourceWidth = width;
  plan->sourceHeight = height;
  plan->sine = s;
  plan->halfTangent = t;
  plan->width1 = static_cast<int32_t>(width1);
  plan->height1 = height;
  plan->width2 = plan->width1;
  plan->height2 = static_cast<int32_t>(height2);
  plan->width3 = static_cast<int32_t>(width3);
  plan->height3 = plan->height2;
  return true;
}

void ShearFirst_C(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background) {
  const double t = plan.halfTangent;
  for (int32_t y = 0; y < plan.sourceHeight; ++y) {
    // Each row's shift is computed afresh from its middle: with t = 0.25, row 10 gives 10.5 * 0.25
    // = 2.625, so k = 2 and w = 0.625.
    const double g = (y + 0.5) * t;
    const int32_t k = Floor(g);
    SkewRow(source, target1, y, k, g - k, background);
  }
}

void ShearSecond_C(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background) {
  const double s = plan.sine;
  // The leftmost column moves down furthest and each later one by s less: with 5 source columns
  // and s = 0.5 the offsets are 2, 1.5, 1, 0.5, 0, then -0.5 (k = -1, w = 0.5).
  double o = (plan.sourceWidth - 1) * s;
  for (int32_t x = 0; x < target2.width; ++x) {
    const int32_t k = Floor(o);
    SkewColumn(target1, target2, x, k, o - k, background);
    // Repeated subtraction carries its rounding along. Computing the offset from x instead could
    // change k or a kept share, and the variants must give the same bits.
    o = o - s;
  }
}

void ShearThird_C(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background) {
  const double t = plan.halfTangent;
  // The top row is moved left by (sourceWidth - 1) * sine * t, and each row below it lies t
  // further right; pixels moved past an edge are clipped in SkewLine.
  double o = -(plan.sourceWidth - 1) * plan.sine * t;
  for (int32_t y = 0; y < target3.height; ++y) {
    const int32_t k = Floor(o);
    SkewRow(target2, target3, y, k, o - k, background);
    o = o + t;
  }
}

void BoxScale_C(const PixelRows& source, const PixelRows& target) {
  const double fx = static_cast<double>(source.width) / target.width;
  const double fy = static_cast<double>(source.height) / target.height;
  // All boxes have the same size and may overlap. Scaling 10 columns to 4 gives fx = 2.5 and bx =
  // 3, with boxes starting at 0, 2, 5 and 7, so columns 2 and 7 count twice.
  const int32_t bx = static_cast<int32_t>(ceil(fx));
  const int32_t by = static_cast<int32_t>(ceil(fy));
  const uint64_t area = static_cast<uint64_t>(bx) * static_cast<uint64_t>(by);
  for (int32_t i = 0; i < target.height; ++i) {
    int32_t y0 = static_cast<int32_t>(i * fy);
    // In exact arithmetic the last box ends at the edge; rounding must not push it past.
    if (y0 > source.height - by) y0 = source.height - by;
    uint32_t* out = target.Row(i);
    for (int32_t j = 0; j < target.width; ++j) {
      int32_t x0 = static_cast<int32_t>(j * fx);
      if (x0 > source.width - bx) x0 = source.width - bx;
      uint64_t blue = 0, green = 0, red = 0;
      for (int32_t y = y0; y < y0 + by; ++y) {
        const uint32_t* in = source.Row(y);
        for (int32_t x = x0; x < x0 + bx; ++x) {
          blue += Blue(in[x]);
          green += Green(in[x]);
          red += Red(in[x]);
        }
      }
      out[j] = Pixel(static_cast<uint32_t>(red / area), static_cast<uint32_t>(green / area),
                     static_cast<uint32_t>(blue / area));
    }
  }
}

bool AllocateCubicScratch(CubicScratch* scratch, int32_t sourceWidth, int32_t width, int32_t height) {
  // Cleared first, so that after a partial failure each pointer is null or valid and
  // FreeCubicScratch can take them all.
  memset(scratch, 0, sizeof *scratch);
  int32_t n = width > height ? width : height;
  if (sourceWidth > n) n = sourceWidth;
  // The weight tables are the largest, at 16 bytes per entry; this keeps count * 4 and their byte
  // size within size_t.
  if (n <= 0 || static_cast<uint64_t>(n) * 4 * sizeof(float) > SIZE_MAX) return false;
  const size_t count = static_cast<size_t>(n);
  scratch->baseX = static_cast<int32_t*>(calloc(count, sizeof(int32_t)));
  scratch->baseY = static_cast<int32_t*>(calloc(count, sizeof(int32_t)));
  scratch->weightX = static_cast<float*>(calloc(count * 4, sizeof(float)));
  scratch->weightY = static_cast<float*>(calloc(count * 4, sizeof(float)));
  scratch->row = static_cast<float*>(calloc(count, sizeof(float)));
  if (scratch->baseX && scratch->baseY && scratch->weightX && scratch->weightY && scratch->row) return true;
  FreeCubicScratch(scratch);
  return false;
}

void FreeCubicScratch(CubicScratch* scratch) {
  free(scratch->baseX);
  free(scratch->baseY);
  free(scratch->weightX);
  free(scratch->weightY);
  free(scratch->row);
  memset(scratch, 0, sizeof *scratch);
}

// Every product and sum in single precision, in the order of the kernel's polynomials.
void CubicPositions(int32_t size, int32_t count, int32_t* base, float* weights) {
  const float a = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    // Integer division keeps the base exact and below size, since i < count. From 4 sources to 10
    // positions, i = 3 gives 12 / 10 = 1 and d = 0.2, hence inner weights of 0.896 and 0.104.
    const int64_t scaled = static_cast<int64_t>(i) * size;
    base[i] = static_cast<int32_t>(scaled / count);
    const float d = static_cast<float>(scaled % count) / static_cast<float>(count);
    const float d2 = d * d;
    const float d3 = d2 * d;
    float* w = weights + 4 * static_cast<size_t>(i);
    w[0] = a * d3 - 2.0f * a * d2 + a * d;
    w[1] = (a + 2.0f) * d3 - (a + 3.0f) * d2 + 1.0f;
    w[2] = -(a + 2.0f) * d3 + (2.0f * a + 3.0f) * d2 - a * d;
    w[3] = -a * d3 + a * d2;
  }
}

// The scratch tables are rewritten on every call although the struct is passed as const, so two
// calls running at once need a scratch each. It must have been allocated for at least these sizes.
void CubicEnlarge_C(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch) {
  const int32_t W = source.width, H = source.height;
  CubicPositions(W, target.width, scratch.baseX, scratch.weightX);
  CubicPositions(H, target.height, scratch.baseY, scratch.weightY);
  float* v = scratch.row;
  for (int byte = 0; byte < 4; ++byte) {
    const int shift = 8 * byte;
    for (int32_t Y = 0; Y < target.height; ++Y) {
      const int32_t bY = scratch.baseY[Y];
      const float* wY = scratch.weightY + 4 * static_cast<size_t>(Y);
      for (int32_t x = 0; x < W; ++x) {
        float sum = 0.0f;
        for (int h = -1; h <= 2; ++h) {
          const int32_t y = bY + h;
          // Taps outside the picture add nothing, and the remaining weights are not rescaled.
          if (y < 0 || y >= H) continue;
          sum = sum + wY[h + 1] * static_cast<float>(Channel(source.Row(y)[x], shift));
        }
        v[x] = sum;
      }
      // One byte of each target pixel is written per pass; that it is the byte selected by shift
      // relies on a little-endian host.
      uint8_t* out = reinterpret_cast<uint8_t*>(target.Row(Y)) + byte;
      for (int32_t X = 0; X < target.width; ++X) {
        const int32_t bX = scratch.baseX[X];
        const float* wX = scratch.weightX + 4 * static_cast<size_t>(X);
        float acc = 0.5f;
        for (int h = -1; h <= 2; ++h) {
          const int32_t x = bX + h;
          if (x < 0 || x >= W) continue;
          acc = acc + wX[h + 1] * v[x];
        }
        out[4 * static_cast<size_t>(X)] =
            acc <= 0.0f ? 0 : acc >= 255.0f ? 255 : static_cast<uint8_t>(static_cast<int32_t>(acc));
      }
    }
  }
}

bool CubicEnlarge(const PixelRows& source, const PixelRows& target) {
  CubicScratch scratch;
  if (!AllocateCubicScratch(&scratch, source.width, target.width, target.height)) return false;
  CubicEnlarge(source, target, scratch);
  FreeCubicScratch(&scratch);
  return true;
}

// ---- Variant selection ----
namespace {
typedef void (*RowsKernel)(const PixelRows&, const PixelRows&);
typedef void (*ShearKernel)(const ShearPlan&, const PixelRows&, const PixelRows&, uint32_t);
typedef void (*CubicKernel)(const PixelRows&, const PixelRows&, const CubicScratch&);

// Six of the fields share one type, so the compiler would not notice two of them swapped: the
// lists in Choose must follow this order exactly.
struct GeometryKernels {
  RowsKernel rotate90, rotate180, rotate270, hmirror, vmirror;
  ShearKernel first, second, third;
  RowsKernel box;
  CubicKernel cubic;
};

GeometryKernels Choose() {
  const CpuFeatures& f = KernelFeatures();
  // AVX2 is tested first, because a processor that has it also has SSE2 and would otherwise stop
  // at the narrower set.
  if (f.avx2)
    return GeometryKernels{Rotate90Rows_AVX2, Rotate180Rows_AVX2, Rotate270Rows_AVX2, HMirrorRows_AVX2,
                           VMirrorRows_AVX2,  ShearFirst_AVX2,    ShearSecond_AVX2,   ShearThird_AVX2,
                           BoxScale_AVX2,     CubicEnlarge_AVX2};
  if (f.sse2)
    return GeometryKernels{Rotate90Rows_SSE2, Rotate180Rows_SSE2, Rotate270Rows_SSE2, HMirrorRows_SSE2,
                           VMirrorRows_SSE2,  ShearFirst_SSE2,    ShearSecond_SSE2,   ShearThird_SSE2,
                           BoxScale_SSE2,     CubicEnlarge_SSE2};
  return GeometryKernels{Rotate90Rows_C, Rotate180Rows_C, Rotate270Rows_C, HMirrorRows_C, VMirrorRows_C,
                         ShearFirst_C,   ShearSecond_C,   ShearThird_C,    BoxScale_C,    CubicEnlarge_C};
}

const GeometryKernels& Chosen() {
  // A local static is initialised once, on the first call, even when several threads arrive
  // together, so the set stays the same for the rest of the run.
  static const GeometryKernels kernels = Choose();
  return kernels;
}
}  // namespace

void Rotate90Rows(const PixelRows& source, const PixelRows& target) { Chosen().rotate90(source, target); }
void Rotate180Rows(const PixelRows& source, const PixelRows& target) { Chosen().rotate180(source, target); }
void Rotate270Rows(const PixelRows& source, const PixelRows& target) { Chosen().rotate270(source, target); }
void HMirrorRows(const PixelRows& source, const PixelRows& target) { Chosen().hmirror(source, target); }
void VMirrorRows(const PixelRows& source, const PixelRows& target) { Chosen().vmirror(source, target); }

void ShearFirst(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background) {
  Chosen().first(plan, source, target1, background);
}
void ShearSecond(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background) {
  Chosen().second(plan, target1, target2, background);
}
void ShearThird(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background) {
  Chosen().third(plan, target2, target3, background);
}

void BoxScale(const PixelRows& source, const PixelRows& target) { Chosen().box(source, target); }

void CubicEnlarge(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch) {
  Chosen().cubic(source, target, scratch);
}
