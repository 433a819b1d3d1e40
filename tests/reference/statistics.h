// Plain transcriptions of the colour statistics and channel operations, pixel by pixel.
#pragma once
#include <stdint.h>

#include "picture/rows.h"

namespace data_reference {

inline int32_t CountColor(const PixelRows& in, uint32_t col) {
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x = 0; x < in.width; ++x)
      if ((in.At(x, y) & 0xFFFFFF) == col) ++count;
  return count;
}

// Counters start at 0; returns the pixel count.
inline int32_t CountColors(const PixelRows& in, uint32_t red[256], uint32_t green[256], uint32_t blue[256]) {
  for (int v = 0; v < 256; ++v) red[v] = green[v] = blue[v] = 0;
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x = 0; x < in.width; ++x) {
      uint32_t pixel = in.At(x, y);
      red[Red(pixel)] += 1;
      green[Green(pixel)] += 1;
      blue[Blue(pixel)] += 1;
      count += 1;
    }
  return count;
}

// blue' = blue table[blue], green' = green table[green], red' = red table[red], fourth byte 0.
inline void TransformColors(const PixelRows& in, const uint8_t* red, const uint8_t* blue,
                            const uint8_t* green, const PixelRows& out) {
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x = 0; x < in.width; ++x) {
      uint32_t pixel = in.At(x, y);
      out.At(x, y) = Pixel(red[Red(pixel)], green[Green(pixel)], blue[Blue(pixel)]);
    }
}

// Red byte from red, green byte from green, blue byte from blue (declaration order red, blue, green).
inline void CombinePictures(const PixelRows& red, const PixelRows& blue, const PixelRows& green,
                            const PixelRows& out) {
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x)
      out.At(x, y) = Pixel(Red(red.At(x, y)), Green(green.At(x, y)), Blue(blue.At(x, y)));
}

}  // namespace data_reference
