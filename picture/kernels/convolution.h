// Separable convolution: a horizontal pass over each row into an intermediate buffer, then a vertical
// pass over each column of the buffer into the target. Any subset of the colour channels is filtered;
// the others pass through.
//
// With N taps and h = N / 2, tap k weights column x - h + k (row y - h + k). The horizontal pass computes
// columns h to W - 2h inclusive in every row; the vertical pass rows h to H - 2h inclusive in every
// column. Each sum runs from 0.0 over k = 0 .. N - 1 in double precision, is truncated toward zero and
// clamped to 0..255 (NaN gives 0).
//
// Rounding of the fast variants: they keep each pixel's double sum in tap order, several pixels per
// register. When every weight of a pass is an integer of 16 bits over a power of two, every product
// and partial sum of that pass is exact in double precision, so the variants sum the integers instead
// (see convolution_simd.h); any other weights take the double sums.
#pragma once
#include <stdint.h>

#include "../rows.h"

enum { kConvolutionTaps = 20, kConvolutionMinTaps = 2 };
enum { kConvolveRed = 1, kConvolveGreen = 2, kConvolveBlue = 4 };

// Horizontal pass: writes the colour bytes of columns h .. W - 2h of buffer from source, leaving every
// other buffer byte as it was (the caller hands in a zeroed buffer). False, writing nothing, when taps
// lies outside 2 .. 20 or the sizes differ. Runs the fastest variant below that the processor supports.
bool ConvolveHorizontal(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                        uint32_t channels, const PixelRows& buffer);

// Vertical pass: writes the colour bytes (never the fourth byte) of rows h .. H - 2h of target from
// buffer. False, writing nothing, when taps lies outside 2 .. 20 or the sizes differ. Runs the fastest
// variant below that the processor supports.
bool ConvolveVertical(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                      uint32_t channels, const PixelRows& target);

// The variants, all with identical results. _C is the plain reference.
bool ConvolveHorizontal_C(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                          uint32_t channels, const PixelRows& buffer);
bool ConvolveHorizontal_SSE2(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                             uint32_t channels, const PixelRows& buffer);
bool ConvolveHorizontal_AVX2(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                             uint32_t channels, const PixelRows& buffer);
bool ConvolveHorizontal_AVX512(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                               uint32_t channels, const PixelRows& buffer);
bool ConvolveVertical_C(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                        uint32_t channels, const PixelRows& target);
bool ConvolveVertical_SSE2(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                           uint32_t channels, const PixelRows& target);
bool ConvolveVertical_AVX2(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                           uint32_t channels, const PixelRows& target);
bool ConvolveVertical_AVX512(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                             uint32_t channels, const PixelRows& target);

// Both passes of a run: what ConvolveHorizontal into buffer (W x H, every byte zero) and then
// ConvolveVertical into target write into target. The fast variants work in bands of rows and keep the
// horizontal results of a band in a window of rows at the top of buffer, while they are in the caches;
// the rest of buffer is never touched, and what buffer holds afterwards is not part of the result.
// When neither pass has integer weights they go down strips of columns instead, with the horizontal
// results of the last rows in a small ring of their own, and leave buffer untouched.
// False, writing nothing, when taps lies outside 2 .. 20 or the sizes differ. Runs the fastest variant
// below that the processor supports.
bool ConvolveRun(const PixelRows& source, const double hor[kConvolutionTaps], const double ver[kConvolutionTaps],
                 int32_t taps, uint32_t channels, const PixelRows& buffer, const PixelRows& target);
bool ConvolveRun_C(const PixelRows& source, const double hor[kConvolutionTaps], const double ver[kConvolutionTaps],
                   int32_t taps, uint32_t channels, const PixelRows& buffer, const PixelRows& target);
bool ConvolveRun_SSE2(const PixelRows& source, const double hor[kConvolutionTaps],
                      const double ver[kConvolutionTaps], int32_t taps, uint32_t channels, const PixelRows& buffer,
                      const PixelRows& target);
bool ConvolveRun_AVX2(const PixelRows& source, const double hor[kConvolutionTaps],
                      const double ver[kConvolutionTaps], int32_t taps, uint32_t channels, const PixelRows& buffer,
                      const PixelRows& target);
bool ConvolveRun_AVX512(const PixelRows& source, const double hor[kConvolutionTaps],
                        const double ver[kConvolutionTaps], int32_t taps, uint32_t channels,
                        const PixelRows& buffer, const PixelRows& target);
