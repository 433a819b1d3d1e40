// Plain transcriptions of the blends, the tint and the embedded mask, pixel by pixel.
#pragma once
#include <math.h>
#include <stdint.h>

#include "picture/rows.h"

namespace filters_reference {

inline uint32_t ClampToByte(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint32_t>(v); }

// weight x 1024 truncated toward zero, saturated to 32 bits, NaN as 0.
inline int32_t ScaledWeight(double weight) {
  // The weights are factors despite the callers' parameter names: 0.3 becomes 307, and 1.0 becomes
  // 1024.
  double w = weight * 1024;
  if (isnan(w)) return 0;
  if (w >= 2147483647.0) return 2147483647;
  if (w <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(trunc(w));
}

inline void Blend(const PixelRows& source, double sourcePercent, const PixelRows& dest, double destPercent,
                  const PixelRows& out) {
  // Held in 64 bits because a saturated weight times 255 would overflow 32 bits.
  int64_t ws = ScaledWeight(sourcePercent);
  int64_t wd = ScaledWeight(destPercent);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      uint32_t s = source.At(x, y), d = dest.At(x, y);
      // The weights need not add up to 1, hence the clamp. With 0.3 and 0.7 (307 and 716), 200
      // over 100 gives 133000 / 1024 = 129, a little below the exact 130 because both weights were
      // truncated.
      uint32_t r = ClampToByte((Red(s) * ws + Red(d) * wd) / 1024);
      uint32_t g = ClampToByte((Green(s) * ws + Green(d) * wd) / 1024);
      uint32_t b = ClampToByte((Blue(s) * ws + Blue(d) * wd) / 1024);
      out.At(x, y) = Pixel(r, g, b);
    }
  }
}

inline void BlendWithMask(const PixelRows& source, const PixelRows& dest, const PixelRows& mask,
                          const PixelRows& out) {
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      uint32_t s = source.At(x, y), d = dest.At(x, y), m = mask.At(x, y);
      // The mean of the mask's channels is the share of dest: 0 keeps source and 255 gives dest.
      // For f = 128, source 200 and dest 100 give 38200 / 255 = 149.
      int f = (Red(m) + Green(m) + Blue(m)) / 3;
      int r = (Red(s) * (255 - f) + Red(d) * f) / 255;
      int g = (Green(s) * (255 - f) + Green(d) * f) / 255;
      int b = (Blue(s) * (255 - f) + Blue(d) * f) / 255;
      out.At(x, y) = Pixel(r > 255 ? 255 : r, g > 255 ? 255 : g, b > 255 ? 255 : b);
    }
  }
}

inline void Tint(const PixelRows& source, uint32_t greyBase, uint32_t sepiaBase, const PixelRows& out) {
  // The base colours become factors of 0..1: the grey one weights the channels into a single
  // brightness, the sepia one colours that brightness.
  double gR = Red(greyBase) / 255.0, gG = Green(greyBase) / 255.0, gB = Blue(greyBase) / 255.0;
  double sR = Red(sepiaBase) / 255.0, sG = Green(sepiaBase) / 255.0, sB = Blue(sepiaBase) / 255.0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      uint32_t p = source.At(x, y);
      double R = Red(p), G = Green(p), B = Blue(p);
      // The grouping of the additions matters: double addition is not associative, and a different
      // last bit can change the truncated byte.
      double u = (G * gG + R * gR) + B * gB;
      double red = u * sR, green = u * sG, blue = u * sB;
      // The grey factors are not normalised, so a white greyBase makes u the plain channel sum, up
      // to 765. Capping has to come before packing.
      if (red > 255.0) red = 255.0;
      if (green > 255.0) green = 255.0;
      if (blue > 255.0) blue = 255.0;
      out.At(x, y) = Pixel(static_cast<uint32_t>(trunc(red)), static_cast<uint32_t>(trunc(green)),
                           static_cast<uint32_t>(trunc(blue)));
    }
  }
}

inline void ReadMask(const PixelRows& picture, bool swap, const PixelRows& out) {
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      uint32_t m = Fourth(picture.At(x, y));
      if (swap) m = 255 - m;
      // The value goes into all three channels, so the result is a grey picture that StoreMask can
      // take back through its red channel.
      out.At(x, y) = Pixel(m, m, m);
    }
  }
}

// Only the part that the mask covers is stored.
inline void StoreMask(const PixelRows& picture, const PixelRows& mask, bool swap) {
  for (int y = 0; y < picture.height && y < mask.height; ++y) {
    for (int x = 0; x < picture.width && x < mask.width; ++x) {
      uint32_t m = Red(mask.At(x, y));
      // The same inversion as in ReadMask (200 becomes 55), so storing and reading with equal swap
      // flags returns the original value.
      if (swap) m = 255 - m;
      // Writing through a byte pointer changes just the byte at offset 3 and leaves the pixel's
      // other three bytes as they were.
      uint8_t* bytes = reinterpret_cast<uint8_t*>(&picture.At(x, y));
      bytes[3] = static_cast<uint8_t>(m);
    }
  }
}

}  // namespace filters_reference
