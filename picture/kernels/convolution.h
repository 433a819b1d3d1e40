// Separable convolution: a horizontal pass over each row into an intermediate buffer, then a vertical
// pass over each column of the buffer into the target. Any subset of the colour channels is filtered;
// the others pass through.
//
// With N taps and h = N / 2, tap k weights column x - h + k (row y - h + k). The horizontal pass computes
// columns h to W - 2h inclusive in every row; the vertical pass rows h to H - 2h inclusive in every
// column. Each sum runs from 0.0 over k = 0 .. N - 1 in double precision, is truncated toward zero and
// clamped to 0..255.
#pragma once
#include <stdint.h>

#include "../rows.h"

enum { kConvolutionTaps = 20, kConvolutionMinTaps = 2 };
enum { kConvolveRed = 1, kConvolveGreen = 2, kConvolveBlue = 4 };

// Horizontal pass: writes the colour bytes of columns h .. W - 2h of buffer from source, leaving every
// other buffer byte as it was (the caller hands in a zeroed buffer). False, writing nothing, when taps
// lies outside 2 .. 20 or the sizes differ.
bool ConvolveHorizontal(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                        uint32_t channels, const PixelRows& buffer);

// Vertical pass: writes the colour bytes (never the fourth byte) of rows h .. H - 2h of target from
// buffer. False, writing nothing, when taps lies outside 2 .. 20 or the sizes differ.
bool ConvolveVertical(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                      uint32_t channels, const PixelRows& target);
