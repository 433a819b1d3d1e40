// Plain transcription of the separable convolution run. The intermediate buffer is rows from the top,
// all bytes zero to begin with; the target's fourth bytes and the rows outside the vertical range are
// left as they are.
#pragma once
#include <math.h>
#include <stdint.h>

#include <vector>

#include "picture/rows.h"

namespace filters_reference {

// s truncated toward zero, then clamped to 0..255 (NaN as 0).
inline uint32_t TruncatedClamped(double s) {
  if (isnan(s)) return 0;
  double t = trunc(s);
  if (t < 0) return 0;
  if (t > 255) return 255;
  return static_cast<uint32_t>(t);
}

// Byte c of a pixel in memory order: 0 blue, 1 green, 2 red, 3 fourth.
inline uint32_t ChannelByte(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }
inline uint32_t WithChannelByte(uint32_t p, int c, uint32_t v) {
  return (p & ~(0xFFu << (8 * c))) | (v << (8 * c));
}
// Selection bit of memory byte c: red 1, green 2, blue 4.
inline bool ChannelSelected(int channels, int c) { return (channels & (c == 2 ? 1 : c == 1 ? 2 : 4)) != 0; }

// Returns false (writing nothing) for a count outside 2..20.
inline bool Convolve(const PixelRows& source, const double* hor, const double* ver, int N, int channels,
                     const PixelRows& target) {
  if (N < 2 || N > 20) return false;
  int W = source.width, H = source.height, h = N / 2;
  std::vector<uint32_t> buffer(static_cast<size_t>(W) * H, 0);
  auto buf = [&](int x, int y) -> uint32_t& { return buffer[static_cast<size_t>(y) * W + x]; };
  for (int x = h; x <= W - 2 * h; ++x) {
    for (int y = 0; y < H; ++y) {
      for (int c = 0; c < 3; ++c) {
        uint32_t t;
        if (ChannelSelected(channels, c)) {
          double s = 0.0;
          for (int k = 0; k < N; ++k) s += ChannelByte(source.At(x - h + k, y), c) * hor[k];
          t = TruncatedClamped(s);
        } else {
          t = ChannelByte(source.At(x, y), c);
        }
        buf(x, y) = WithChannelByte(buf(x, y), c, t);
      }
    }
  }
  for (int y = h; y <= H - 2 * h; ++y) {
    for (int x = 0; x < W; ++x) {
      for (int c = 0; c < 3; ++c) {
        uint32_t t;
        if (ChannelSelected(channels, c)) {
          double s = 0.0;
          for (int k = 0; k < N; ++k) s += ChannelByte(buf(x, y - h + k), c) * ver[k];
          t = TruncatedClamped(s);
        } else {
          t = ChannelByte(buf(x, y), c);
        }
        target.At(x, y) = WithChannelByte(target.At(x, y), c, t);
      }
    }
  }
  return true;
}

}  // namespace filters_reference
