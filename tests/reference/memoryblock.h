// Plain transcriptions of the memory block conversions: one pixel at a time, rows from the top.
// No size checks: callers pass blocks that hold the layout.
#pragma once
#include <stdint.h>

#include "picture/rows.h"

namespace data_reference {

// Gray byte g gives (blue g, green g, red g, 0); pixel n of the sequence is at offset + n * pixelByteSize.
inline void GrayToPixels(const uint8_t* bytes, int64_t offset, int32_t pixelByteSize, const PixelRows& out) {
  int64_t n = 0;
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x, ++n) {
      uint8_t g = bytes[offset + n * pixelByteSize];
      out.At(x, y) = Pixel(g, g, g);
    }
}

// RGB bytes (r, g, b) give (b, g, r, 0).
inline void RGBToPixels(const uint8_t* bytes, int64_t offset, const PixelRows& out) {
  const uint8_t* p = bytes + offset;
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x, p += 3) out.At(x, y) = Pixel(p[0], p[1], p[2]);
}

// Big-endian ARGB (a, r, g, b) and little-endian ARGB (b, g, r, a) both give (b, g, r, 0).
inline void ARGBToPixels(const uint8_t* bytes, int64_t offset, bool littleEndian, const PixelRows& out) {
  const uint8_t* p = bytes + offset;
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x, p += 4) {
      if (littleEndian)
        out.At(x, y) = Pixel(p[2], p[1], p[0]);
      else
        out.At(x, y) = Pixel(p[1], p[2], p[3]);
    }
}

inline void PixelsToRGB(const PixelRows& in, uint8_t* bytes, int64_t offset) {
  uint8_t* p = bytes + offset;
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x = 0; x < in.width; ++x, p += 3) {
      uint32_t pixel = in.At(x, y);
      p[0] = static_cast<uint8_t>(Red(pixel));
      p[1] = static_cast<uint8_t>(Green(pixel));
      p[2] = static_cast<uint8_t>(Blue(pixel));
    }
}

// AlphaValue outside 0 ... 255 leaves the alpha byte as it was.
inline void PixelsToARGB(const PixelRows& in, uint8_t* bytes, int64_t offset, bool littleEndian,
                         int32_t alphaValue) {
  bool alpha = 0 <= alphaValue && alphaValue <= 255;
  uint8_t* p = bytes + offset;
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x = 0; x < in.width; ++x, p += 4) {
      uint32_t pixel = in.At(x, y);
      uint8_t r = static_cast<uint8_t>(Red(pixel));
      uint8_t g = static_cast<uint8_t>(Green(pixel));
      uint8_t b = static_cast<uint8_t>(Blue(pixel));
      if (littleEndian) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
        if (alpha) p[3] = static_cast<uint8_t>(alphaValue);
      } else {
        if (alpha) p[0] = static_cast<uint8_t>(alphaValue);
        p[1] = r;
        p[2] = g;
        p[3] = b;
      }
    }
}

// Channel 0 red, 1 green, 2 blue; pixel n of the sequence is at offset + n * pixelByteSize.
inline void PixelsToChannel(const PixelRows& in, int channel, uint8_t* bytes, int64_t offset,
                            int32_t pixelByteSize) {
  int64_t n = 0;
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x = 0; x < in.width; ++x, ++n) {
      uint32_t pixel = in.At(x, y);
      uint32_t value = channel == 0 ? Red(pixel) : channel == 1 ? Green(pixel) : Blue(pixel);
      bytes[offset + n * pixelByteSize] = static_cast<uint8_t>(value);
    }
}

}  // namespace data_reference
