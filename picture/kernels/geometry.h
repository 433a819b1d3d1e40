// Geometric kernels: quarter turns, mirrors, the shears of the free rotation, box and cubic scaling.
//
// Rounding rules of this family:
// - Quarter turns and mirrors copy whole 32-bit words, the fourth byte included.
// - Shears: a pixel split at fraction w keeps trunc(w * c) for the next column and passes
//   (c - trunc(w * c) + carried) mod 256 on; the first shear takes k = floor((y + 0.5) * t) per row,
//   the other two step their offset by repeated addition of the step.
// - Box scaling: box origin trunc(j * W / width), box ceil(W / width) wide, integer mean (64-bit sums).
// - Cubic enlargement: single-precision weights and row buffer, 0.5 added before truncation.
#pragma once
#include <stdint.h>

#include "../rows.h"

// Every kernel below that has variants runs the fastest one the processor supports, chosen once
// (cpu.h); the variants give the same bits. _C is the plain reference, _SSE2 and _AVX2 sit beside it.

// Target sizes: the quarter turns swap width and height, the others keep them.
void Rotate90Rows(const PixelRows& source, const PixelRows& target);   // T(x, y) = S(W - 1 - y, x)
void Rotate180Rows(const PixelRows& source, const PixelRows& target);  // T(x, y) = S(W - 1 - x, H - 1 - y)
void Rotate270Rows(const PixelRows& source, const PixelRows& target);  // T(x, y) = S(y, H - 1 - x)
void HMirrorRows(const PixelRows& source, const PixelRows& target);    // T(x, y) = S(W - 1 - x, y)
void VMirrorRows(const PixelRows& source, const PixelRows& target);    // T(x, y) = S(x, H - 1 - y)

// The quarter turns go through 4 x 4 (SSE2) or 8 x 8 (AVX2) transposes in cache-sized blocks; the
// half turn and the mirror reverse whole vectors of pixels. VMirrorRows_C is VMirrorRows itself (a row
// copy); its variants differ only in writing large targets with streaming stores.
void Rotate90Rows_C(const PixelRows& source, const PixelRows& target);
void Rotate90Rows_SSE2(const PixelRows& source, const PixelRows& target);
void Rotate90Rows_AVX2(const PixelRows& source, const PixelRows& target);
void Rotate180Rows_C(const PixelRows& source, const PixelRows& target);
void Rotate180Rows_SSE2(const PixelRows& source, const PixelRows& target);
void Rotate180Rows_AVX2(const PixelRows& source, const PixelRows& target);
void Rotate270Rows_C(const PixelRows& source, const PixelRows& target);
void Rotate270Rows_SSE2(const PixelRows& source, const PixelRows& target);
void Rotate270Rows_AVX2(const PixelRows& source, const PixelRows& target);
void HMirrorRows_C(const PixelRows& source, const PixelRows& target);
void HMirrorRows_SSE2(const PixelRows& source, const PixelRows& target);
void HMirrorRows_AVX2(const PixelRows& source, const PixelRows& target);
void VMirrorRows_C(const PixelRows& source, const PixelRows& target);
void VMirrorRows_SSE2(const PixelRows& source, const PixelRows& target);
void VMirrorRows_AVX2(const PixelRows& source, const PixelRows& target);

// Reduces an angle in degrees to 0 <= angle < 360 in one step (a remainder that rounds up to
// 360 counts as 0). False for an infinite or NaN angle, which has no remainder.
bool NormaliseAngle(double angle, double* normalised);

// Moves row y of source by k + w pixels to the right into row y of target, blending both ends
// into the background; the rest of the target row is the background word.
void SkewRow(const PixelRows& source, const PixelRows& target, int32_t y, int32_t k, double w,
             uint32_t background);
// The same along column x, moving it down by k + w pixels.
void SkewColumn(const PixelRows& source, const PixelRows& target, int32_t x, int32_t k, double w,
                uint32_t background);

// The sizes and factors of a rotation by three shears of a W x H picture by 0 < degrees < 90.
struct ShearPlan {
  int32_t sourceWidth, sourceHeight;
  double sine;         // sin(theta)
  double halfTangent;  // tan(theta / 2)
  int32_t width1, height1;  // after the first, horizontal shear
  int32_t width2, height2;  // after the second, vertical shear
  int32_t width3, height3;  // after the third, horizontal shear: the result
};
// False when a size does not fit in 32 bits.
bool PlanShearRotation(int32_t width, int32_t height, double degrees, ShearPlan* plan);

// The three shears; each target has the size the plan gives for its step.
void ShearFirst(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background);
void ShearSecond(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background);
void ShearThird(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background);

// The fast shears replace the table trunc(w * c) of a line by (c * m) >> 16 with a 16-bit m found by
// KeepMultiplier (a line without one goes through the plain SkewRow or SkewColumn). The vertical shear
// walks groups of 4 or 8 columns down the picture a few dozen rows at a time, so that every cache line
// it touches is used whole.
void ShearFirst_C(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background);
void ShearFirst_SSE2(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background);
void ShearFirst_AVX2(const ShearPlan& plan, const PixelRows& source, const PixelRows& target1, uint32_t background);
void ShearSecond_C(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background);
void ShearSecond_SSE2(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background);
void ShearSecond_AVX2(const ShearPlan& plan, const PixelRows& target1, const PixelRows& target2, uint32_t background);
void ShearThird_C(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background);
void ShearThird_SSE2(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background);
void ShearThird_AVX2(const ShearPlan& plan, const PixelRows& target2, const PixelRows& target3, uint32_t background);

// The 16-bit m with (c * m) >> 16 == trunc(w * c) for every c in 0 .. 255, if there is one (there is
// for every w in [0, 1) whose products round down; the search tries floor(w * 65536) and the next).
bool KeepMultiplier(double w, uint32_t* multiplier);

// Resizes source to the target's size by box averages; fourth byte 0.
void BoxScale(const PixelRows& source, const PixelRows& target);
// The fast variants sum a box in 16-bit lanes and divide in single precision, which is exact while the
// box holds at most 257 pixels (sums up to 65535, quotients far from the next integer); larger boxes
// take the plain kernel.
void BoxScale_C(const PixelRows& source, const PixelRows& target);
void BoxScale_SSE2(const PixelRows& source, const PixelRows& target);
void BoxScale_AVX2(const PixelRows& source, const PixelRows& target);

// Zero-filled scratch of the cubic enlargement.
struct CubicScratch {
  int32_t* baseX;   // source column of each target column
  int32_t* baseY;   // source row of each target row
  float* weightX;   // four weights (h = -1 .. 2) per target column
  float* weightY;   // four weights per target row
  float* row;       // one vertical result per source column
};
// Allocates every table for a source width and a target size; false (and nothing held) on failure.
bool AllocateCubicScratch(CubicScratch* scratch, int32_t sourceWidth, int32_t width, int32_t height);
void FreeCubicScratch(CubicScratch* scratch);

// Enlarges source to the (larger in both directions) target by separable cubic interpolation
// with a = 0, all four bytes of a pixel. False, with the target untouched, if the scratch cannot be
// allocated.
bool CubicEnlarge(const PixelRows& source, const PixelRows& target);
void CubicEnlarge(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch);
// With a = 0 the outer taps weigh +0 and add nothing, so the fast variants add the two inner taps in the
// plain kernel's order, for all four bytes of a pixel at once: the row buffer then holds four floats per
// source column, for as many columns as fit, and a target row is done in pieces when they do not all fit.
void CubicEnlarge_C(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch);
void CubicEnlarge_SSE2(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch);
void CubicEnlarge_AVX2(const PixelRows& source, const PixelRows& target, const CubicScratch& scratch);
// The position and weight tables of CubicEnlarge: for each of count target positions over size sources,
// the base source position and the four weights (h = -1 .. 2).
void CubicPositions(int32_t size, int32_t count, int32_t* base, float* weights);
