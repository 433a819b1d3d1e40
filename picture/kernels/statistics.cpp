#include "statistics.h"

namespace {
bool SameSize(const PixelRows& a, const PixelRows& b) { return a.width == b.width && a.height == b.height; }
}  // namespace

int32_t CountColor(const PixelRows& in, uint32_t color) {
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    for (int32_t x = 0; x < in.width; ++x) count += (row[x] & 0x00FFFFFFu) == color;
  }
  return count;
}

int32_t AddChannelHistograms(const PixelRows& in, uint32_t* red, uint32_t* green, uint32_t* blue) {
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    for (int32_t x = 0; x < in.width; ++x) {
      uint32_t pixel = row[x];
      ++red[Red(pixel)];
      ++green[Green(pixel)];
      ++blue[Blue(pixel)];
    }
    count += in.width;
  }
  return count;
}

bool TransformColors(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                     const uint8_t* blueTable, const PixelRows& out) {
  if (!redTable || !greenTable || !blueTable || !SameSize(in, out)) return false;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* source = in.Row(y);
    uint32_t* target = out.Row(y);
    for (int32_t x = 0; x < in.width; ++x) {
      uint32_t pixel = source[x];
      target[x] = Pixel(redTable[Red(pixel)], greenTable[Green(pixel)], blueTable[Blue(pixel)]);
    }
  }
  return true;
}

bool CombineChannels(const PixelRows& red, const PixelRows& green, const PixelRows& blue,
                     const PixelRows& out) {
  if (!SameSize(red, out) || !SameSize(green, out) || !SameSize(blue, out)) return false;
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* r = red.Row(y);
    const uint32_t* g = green.Row(y);
    const uint32_t* b = blue.Row(y);
    uint32_t* target = out.Row(y);
    for (int32_t x = 0; x < out.width; ++x)
      target[x] = (r[x] & 0xFF0000u) | (g[x] & 0x00FF00u) | (b[x] & 0x0000FFu);
  }
  return true;
}
