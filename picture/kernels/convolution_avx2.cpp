// Separable convolution with AVX2: four double sums or two pixels' integer sums per register (see
// convolution_simd.h).
#include "convolution_avx2.h"

// A plain function around the shared template, so that convolution.cpp can store its address
// without including the AVX2 header. Choose picks it only when the avx2 feature is set.
bool ConvolveHorizontal_AVX2(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                             uint32_t channels, const PixelRows& buffer) {
  return Horizontal<Avx2>(source, weights, taps, channels, buffer);
}

bool ConvolveVertical_AVX2(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                           uint32_t channels, const PixelRows& target) {
  return Vertical<Avx2>(buffer, weights, taps, channels, target);
}

// Unlike ConvolveRun_C, which leaves the full horizontal result in buffer, this gives callers
// nothing to rely on there.
bool ConvolveRun_AVX2(const PixelRows& source, const double hor[kConvolutionTaps],
                      const double ver[kConvolutionTaps], int32_t taps, uint32_t channels, const PixelRows& buffer,
                      const PixelRows& target) {
  return Run<Avx2>(source, hor, ver, taps, channels, buffer, target);
}
