// Rows of 32-bit pixels as the picture kernels see them: no host, no Win32.
// A pixel is the little-endian word 0x00RRGGBB (bytes blue, green, red, fourth byte).
#pragma once
#include <stddef.h>
#include <stdint.h>

struct PixelRows {
  uint8_t* top;      // first byte of image row 0 (the top row)
  int32_t rowBytes;  // image row y + 1 starts rowBytes below row y in memory (DIBs are stored bottom-up)
  int32_t width;
  int32_t height;

  uint32_t* Row(int32_t y) const { return reinterpret_cast<uint32_t*>(top - static_cast<ptrdiff_t>(y) * rowBytes); }
  uint32_t& At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Fourth(uint32_t p) { return p >> 24; }
inline uint32_t Pixel(uint32_t red, uint32_t green, uint32_t blue) { return (red << 16) | (green << 8) | blue; }
