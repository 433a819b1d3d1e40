// Pixel-by-pixel combinations: weighted blends, a mask-steered mix, tinting, and the embedded mask
// kept in the fourth byte of each pixel.
//
// Rounding: blends divide by 1024 truncating toward zero (64-bit products, so no weight overflows);
// the mask mix divides by 3 and by 255 as integers; the tint works in doubles and truncates toward zero.
#pragma once
#include <stdint.h>

#include "../rows.h"

// A blend weight (1.0 = the full channel) as an integer weight scaled by 1024, truncated toward zero;
// huge values saturate and NaN gives 0.
int32_t BlendWeight(double percent);

// out = (source * sourceWeight + dest * destWeight) / 1024 per colour channel, clamped to 0..255, fourth
// byte 0. All three rows have out's width and height. Runs the fastest variant the processor supports.
void BlendRows(const PixelRows& source, int32_t sourceWeight, const PixelRows& dest, int32_t destWeight,
               const PixelRows& out);

// The variants of BlendRows, all with identical results; _C is the plain reference. The vector variants
// work in 16-bit lanes, exact while both weights fit in 16 bits signed; other weights go to the plain one.
void BlendRows_C(const PixelRows& source, int32_t sourceWeight, const PixelRows& dest, int32_t destWeight,
                 const PixelRows& out);
void BlendRows_SSE2(const PixelRows& source, int32_t sourceWeight, const PixelRows& dest, int32_t destWeight,
                    const PixelRows& out);
void BlendRows_AVX2(const PixelRows& source, int32_t sourceWeight, const PixelRows& dest, int32_t destWeight,
                    const PixelRows& out);
inline bool BlendFitsVectors(int32_t sourceWeight, int32_t destWeight) {
  return sourceWeight >= -32768 && sourceWeight <= 32767 && destWeight >= -32768 && destWeight <= 32767;
}

// F = (mask red + green + blue) / 3; out = (source * (255 - F) + dest * F) / 255 per channel, fourth byte 0.
// All four rows have out's width and height.
void BlendWithMaskRows(const PixelRows& source, const PixelRows& dest, const PixelRows& mask,
                       const PixelRows& out);

// The tint's six colour factors, each component divided by 255.0.
struct TintFactors {
  double greyRed, greyGreen, greyBlue;
  double tintRed, tintGreen, tintBlue;
};
TintFactors MakeTintFactors(uint32_t greyBase, uint32_t tintBase);

// u = (G * greyGreen + R * greyRed) + B * greyBlue; each output channel is u times its tint factor,
// limited to 255.0 and truncated; fourth byte 0. source has out's width and height. Runs the fastest
// variant the processor supports.
void TintRows(const PixelRows& source, const TintFactors& factors, const PixelRows& out);

// The variants of TintRows, all with identical results; _C is the plain reference. The vector variants
// compute the same doubles, several pixels at once; for factors made by MakeTintFactors the AVX2 one
// works in integers, and in doubles only for the eight pixels around one where the two could differ.
void TintRows_C(const PixelRows& source, const TintFactors& factors, const PixelRows& out);
void TintRows_SSE2(const PixelRows& source, const TintFactors& factors, const PixelRows& out);
void TintRows_AVX2(const PixelRows& source, const TintFactors& factors, const PixelRows& out);

// out = a grey pixel (m, m, m) of each source pixel's fourth byte m, or of 255 - m with swap.
void ExtractMaskRows(const PixelRows& source, bool swap, const PixelRows& out);

// Stores the mask's red byte (255 minus it with swap) into the fourth byte of each pixel of picture,
// leaving the colour bytes alone. Covers only the part where picture and mask overlap.
void StoreMaskRows(const PixelRows& picture, const PixelRows& mask, bool swap);
