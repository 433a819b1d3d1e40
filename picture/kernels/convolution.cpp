/*
 * Computes the separable convolution in scalar code and routes the public calls to the variant
 * suited to the processor. The horizontal pass turns source into buffer, and the vertical pass
 * reads buffer into target, so a run needs them in that order. Both passes check sizes and tap
 * count before the first write. The public functions go through one table of function pointers,
 * filled on first use and shared by all three.
 */
#include "convolution.h"

#include "cpu.h"
#include "support.h"

namespace {
// The upper bound keeps k inside the arrays of 20 weights and row pointers. The lower bound makes
// h at least 1: a single tap would give h = 0 and last = width, one column past the end of the
// row.
bool Valid(const PixelRows& a, const PixelRows& b, int32_t taps) {
  return taps >= kConvolutionMinTaps && taps <= kConvolutionTaps && a.width == b.width && a.height == b.height;
}

// Colour bytes of a pixel word in the order blue, green, red, as they lie in memory.
inline uint32_t ByteOf(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

// Channel bit of memory byte c (0 blue, 1 green, 2 red).
inline bool Selected(uint32_t channels, int c) {
  // The flags run red 1, green 2, blue 4 while the bytes run blue, green, red, so a table maps one
  // to the other, not a shift by c.
  static const uint32_t kBits[3] = {kConvolveBlue, kConvolveGreen, kConvolveRed};
  return (channels & kBits[c]) != 0;
}

// Writes only the three colour bytes of a pixel.
inline void StoreColour(uint32_t* pixel, const uint32_t bytes[3]) {
  // Stores byte by byte, since a 32-bit store would overwrite the fourth byte as well.
  uint8_t* p = reinterpret_cast<uint8_t*>(pixel);
  p[0] = static_cast<uint8_t>(bytes[0]);
  p[1] = static_cast<uint8_t>(bytes[1]);
  p[2] = static_cast<uint8_t>(bytes[2]);
}
}  // namespace

// buffer must not share pixels with source: the window reaches h columns back, to pixels already
// written.
bool ConvolveHorizontal_C(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                          uint32_t channels, const PixelRows& buffer) {
  if (!Valid(source, buffer, taps)) return false;
  double w[kConvolutionTaps];
  // Copies all 20 weights whatever taps is, so the caller's array must have that many readable
  // entries.
  for (int k = 0; k < kConvolutionTaps; ++k) w[k] = weights[k];
  const int32_t h = taps / 2;
  // With 5 taps and width 10, h = 2 and x runs from 2 to 6; the last window covers columns 4 to 8.
  // An image narrower than 3 * h gets no column at all, and the pass still returns true.
  const int32_t last = source.width - 2 * h;
  for (int32_t y = 0; y < source.height; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* b = buffer.Row(y);
    for (int32_t x = h; x <= last; ++x) {
      const uint32_t* window = s + (x - h);
      // Three independent sums, each accumulated in tap order.
      double sum[3] = {0.0, 0.0, 0.0};
      for (int32_t k = 0; k < taps; ++k) {
        const uint32_t p = window[k];
        sum[0] = sum[0] + ByteOf(p, 0) * w[k];
        sum[1] = sum[1] + ByteOf(p, 1) * w[k];
        sum[2] = sum[2] + ByteOf(p, 2) * w[k];
      }
      uint32_t out[3];
      // An unselected channel is copied, not skipped, because the vertical pass takes its bytes
      // from buffer and never sees source.
      for (int c = 0; c < 3; ++c) out[c] = Selected(channels, c) ? ByteFromDouble(sum[c]) : ByteOf(s[x], c);
      StoreColour(&b[x], out);
    }
  }
  return true;
}

bool ConvolveVertical_C(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                        uint32_t channels, const PixelRows& target) {
  if (!Valid(buffer, target, taps)) return false;
  double w[kConvolutionTaps];
  for (int k = 0; k < kConvolutionTaps; ++k) w[k] = weights[k];
  const int32_t h = taps / 2;
  const int32_t last = buffer.height - 2 * h;
  for (int32_t y = h; y <= last; ++y) {
    const uint32_t* rows[kConvolutionTaps];
    // Row pointers are fetched once per output row; y - h + k stays within 0 and height - 1 for
    // every y of the loop.
    for (int32_t k = 0; k < taps; ++k) rows[k] = buffer.Row(y - h + k);
    const uint32_t* centre = buffer.Row(y);
    uint32_t* t = target.Row(y);
    // Covers every column, including the edge columns the horizontal pass left alone; where buffer
    // is zero there, target's colour bytes become 0.
    for (int32_t x = 0; x < buffer.width; ++x) {
      double sum[3] = {0.0, 0.0, 0.0};
      for (int32_t k = 0; k < taps; ++k) {
        const uint32_t p = rows[k][x];
        sum[0] = sum[0] + ByteOf(p, 0) * w[k];
        sum[1] = sum[1] + ByteOf(p, 1) * w[k];
        sum[2] = sum[2] + ByteOf(p, 2) * w[k];
      }
      uint32_t out[3];
      for (int c = 0; c < 3; ++c) out[c] = Selected(channels, c) ? ByteFromDouble(sum[c]) : ByteOf(centre[x], c);
      StoreColour(&t[x], out);
    }
  }
  return true;
}

bool ConvolveRun_C(const PixelRows& source, const double hor[kConvolutionTaps], const double ver[kConvolutionTaps],
                   int32_t taps, uint32_t channels, const PixelRows& buffer, const PixelRows& target) {
  // Both pairs are checked before either pass runs, so a target of the wrong size fails with
  // buffer still unwritten. This also makes the passes' own checks succeed, which is why their
  // results are dropped.
  if (!Valid(source, buffer, taps) || !Valid(source, target, taps)) return false;
  ConvolveHorizontal_C(source, hor, taps, channels, buffer);
  ConvolveVertical_C(buffer, ver, taps, channels, target);
  return true;
}

// ---- Variant selection ----
namespace {
typedef bool (*PassKernel)(const PixelRows&, const double*, int32_t, uint32_t, const PixelRows&);
typedef bool (*RunKernel)(const PixelRows&, const double*, const double*, int32_t, uint32_t, const PixelRows&,
                          const PixelRows&);

struct ConvolutionKernels {
  PassKernel horizontal, vertical;
  RunKernel run;
};

// Tests the widest instruction set first, since a processor with a wider one normally reports the
// narrower ones too.
ConvolutionKernels Choose() {
  const CpuFeatures& f = KernelFeatures();
  if (f.avx512)
    return ConvolutionKernels{ConvolveHorizontal_AVX512, ConvolveVertical_AVX512, ConvolveRun_AVX512};
  if (f.avx2) return ConvolutionKernels{ConvolveHorizontal_AVX2, ConvolveVertical_AVX2, ConvolveRun_AVX2};
  if (f.sse2) return ConvolutionKernels{ConvolveHorizontal_SSE2, ConvolveVertical_SSE2, ConvolveRun_SSE2};
  return ConvolutionKernels{ConvolveHorizontal_C, ConvolveVertical_C, ConvolveRun_C};
}

const ConvolutionKernels& Chosen() {
  // The static local is initialised once, on the first call, and later calls reuse the choice.
  static const ConvolutionKernels kernels = Choose();
  return kernels;
}
}  // namespace

bool ConvolveHorizontal(const PixelRows& source, const double weights[kConvolutionTaps], int32_t taps,
                        uint32_t channels, const PixelRows& buffer) {
  return Chosen().horizontal(source, weights, taps, channels, buffer);
}

bool ConvolveVertical(const PixelRows& buffer, const double weights[kConvolutionTaps], int32_t taps,
                      uint32_t channels, const PixelRows& target) {
  return Chosen().vertical(buffer, weights, taps, channels, target);
}

bool ConvolveRun(const PixelRows& source, const double hor[kConvolutionTaps], const double ver[kConvolutionTaps],
                 int32_t taps, uint32_t channels, const PixelRows& buffer, const PixelRows& target) {
  return Chosen().run(source, hor, ver, taps, channels, buffer, target);
}
