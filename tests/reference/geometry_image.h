// Plain pictures for the reference transcriptions and their tests: owned pixels, random fills and
// a comparison that names the first differing pixel.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "picture/rows.h"

namespace geometry_reference {

// Stored bottom-up like a host picture unless asked otherwise (a negative rowBytes then).
struct Image {
  int32_t width = 0, height = 0;
  bool bottomUp = true;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int32_t w, int32_t h, uint32_t fill = 0, bool bottomUpRows = true)
      : width(w), height(h), bottomUp(bottomUpRows), pixels(static_cast<size_t>(w) * h, fill) {}

  size_t Index(int32_t x, int32_t y) const {
    const int32_t stored = bottomUp ? height - 1 - y : y;
    return static_cast<size_t>(stored) * width + x;
  }
  uint32_t& At(int32_t x, int32_t y) { return pixels[Index(x, y)]; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }

  // Rows over the pixels (writable through them, as kernels expect).
  PixelRows rows() const {
    const int32_t rowBytes = width * 4;
    uint8_t* base = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels.data()));
    if (bottomUp) return PixelRows{base + static_cast<size_t>(height - 1) * rowBytes, rowBytes, width, height};
    return PixelRows{base, -rowBytes, width, height};
  }
};

// A small generator, the same on every platform.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// Random words, fourth byte included, with the channel extremes 0 and 255 mixed in often.
inline Image RandomImage(int32_t width, int32_t height, uint32_t seed, bool bottomUp = true) {
  Image image(width, height, 0, bottomUp);
  Random random(seed);
  for (uint32_t& p : image.pixels) {
    uint32_t word = random.Next();
    const uint32_t pick = random.Next();
    for (int c = 0; c < 4; ++c) {
      const uint32_t mode = (pick >> (2 * c)) & 7;
      if (mode == 0) word &= ~(0xFFu << (8 * c));
      if (mode == 1) word |= 0xFFu << (8 * c);
    }
    p = word;
  }
  return image;
}

// Copies rows of any layout into an image.
inline Image FromRows(const PixelRows& rows) {
  Image image(rows.width, rows.height);
  for (int32_t y = 0; y < rows.height; ++y)
    for (int32_t x = 0; x < rows.width; ++x) image.At(x, y) = rows.At(x, y);
  return image;
}

// Empty when the pictures agree on the bits of mask in every pixel, else where they first differ.
inline std::string FirstMismatch(const Image& expected, const PixelRows& actual, uint32_t mask = 0xFFFFFFFFu) {
  char text[160];
  if (expected.width != actual.width || expected.height != actual.height) {
    snprintf(text, sizeof text, "size %dx%d, expected %dx%d", actual.width, actual.height, expected.width,
             expected.height);
    return text;
  }
  for (int32_t y = 0; y < expected.height; ++y)
    for (int32_t x = 0; x < expected.width; ++x) {
      const uint32_t e = expected.At(x, y) & mask, a = actual.At(x, y) & mask;
      if (e != a) {
        snprintf(text, sizeof text, "pixel (%d, %d) of %dx%d: 0x%08X, expected 0x%08X", x, y, expected.width,
                 expected.height, a, e);
        return text;
      }
    }
  return std::string();
}

inline std::string FirstMismatch(const Image& expected, const Image& actual, uint32_t mask = 0xFFFFFFFFu) {
  return FirstMismatch(expected, actual.rows(), mask);
}

}  // namespace geometry_reference
