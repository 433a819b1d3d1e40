// SSE2 variants of the colour adjustment kernels (see adjust.h and the notes in adjust_simd.h).
#include "adjust_simd.h"

namespace {
// Reports column 0 as the first one left, so the 128-bit loops of MapLinesWith and InvertWith take
// the whole row.
int32_t NoWideBody(const uint32_t*, uint32_t*, int32_t, bool) { return 0; }

// Leaves at most three pixels, starting at a multiple of 4, so the single-pixel loop of
// HistogramWith carries on with the same partial histograms.
int32_t Levels4Body(const uint32_t* in, int32_t width, uint32_t partial[4][256]) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    PrefetchAhead(in + x);
    Count4(Levels4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x))), partial);
  }
  return x;
}
}  // namespace

void MapLines_SSE2(const PixelRows& source, const PixelRows& target, const ChannelLines& lines) {
  // 16 is the alignment Store4 needs when it streams.
  MapLinesWith(source, target, lines, 16, NoWideBody);
}

void MapChannels_SSE2(const PixelRows& source, const PixelRows& target, const ChannelTables& tables) {
  MapChannelsWith(source, target, tables, MapLines_SSE2);
}

void InvertRect_SSE2(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                     int32_t height) {
  InvertWith(source, target, left, top, width, height, 16, NoWideBody);
}

void LuminanceHistogram_SSE2(const PixelRows& source, uint32_t histogram[256]) {
  HistogramWith(source, histogram, Levels4Body);
}
