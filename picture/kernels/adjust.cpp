#include "adjust.h"

#include <string.h>

#include "support.h"

void MapChannels(const PixelRows& source, const PixelRows& target, const ChannelTables& tables) {
  for (int32_t y = 0; y < target.height; ++y) {
    const uint32_t* in = source.Row(y);
    uint32_t* out = target.Row(y);
    for (int32_t x = 0; x < target.width; ++x) {
      const uint32_t p = in[x];
      out[x] = Pixel(tables.red[Red(p)], tables.green[Green(p)], tables.blue[Blue(p)]);
    }
  }
}

namespace {
// trunc of a value already limited to 0 .. 255; NaN, which no limit catches, gives 0.
uint8_t TruncClamped(double value) {
  if (value > 255) value = 255;
  if (value < 0) value = 0;
  return static_cast<uint8_t>(TruncSaturated(value));
}

void FillContrast(double x, uint8_t table[256]) {
  for (int c = 0; c < 256; ++c) table[c] = TruncClamped(127 + (c - 127) * (1 + x));
}

void FillBrightnessAbsolute(double x, uint8_t table[256]) {
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(Clamp255(TruncSaturated64(c + x)));
}

void FillBrightnessLinear(double x, uint8_t table[256]) {
  double s, o;
  if (x < 0) {
    s = (255 + x) / 255;
    o = 0;
  } else {
    s = (255 - x) / 255;
    o = x;
  }
  // Parameters outside -255 .. 255 wrap; a value too large for any integer saturates first.
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(TruncSaturated64(c * s + o) & 0xFF);
}
}  // namespace

void CustomTables(double a, double b, ChannelTables* tables) {
  for (int c = 0; c < 256; ++c) tables->red[c] = TruncClamped(a * c + b);
  memcpy(tables->green, tables->red, 256);
  memcpy(tables->blue, tables->red, 256);
}

void ContrastTables(double red, double green, double blue, ChannelTables* tables) {
  FillContrast(red, tables->red);
  FillContrast(green, tables->green);
  FillContrast(blue, tables->blue);
}

void BrightnessAbsoluteTables(double red, double green, double blue, ChannelTables* tables) {
  FillBrightnessAbsolute(red, tables->red);
  FillBrightnessAbsolute(green, tables->green);
  FillBrightnessAbsolute(blue, tables->blue);
}

void BrightnessLinearTables(double red, double green, double blue, ChannelTables* tables) {
  FillBrightnessLinear(red, tables->red);
  FillBrightnessLinear(green, tables->green);
  FillBrightnessLinear(blue, tables->blue);
}

void InvertRect(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                int32_t height) {
  // 64 bits: left + width must not wrap for extreme arguments.
  int64_t right = static_cast<int64_t>(left) + width, bottom = static_cast<int64_t>(top) + height;
  int64_t x0 = left < 0 ? 0 : left, y0 = top < 0 ? 0 : top;
  if (right > target.width) right = target.width;
  if (bottom > target.height) bottom = target.height;
  for (int64_t y = y0; y < bottom; ++y) {
    const uint32_t* in = source.Row(static_cast<int32_t>(y));
    uint32_t* out = target.Row(static_cast<int32_t>(y));
    for (int64_t x = x0; x < right; ++x) out[x] = ~in[x] & 0x00FFFFFFu;
  }
}

LevelBounds FindLevelBounds(const uint32_t histogram[256]) {
  uint64_t cum[256];
  uint64_t running = 0;
  for (int i = 0; i < 256; ++i) cum[i] = running += histogram[i];
  const uint64_t total = cum[255];
  // An integer times a float constant: single precision, as the constants are.
  const uint64_t lowCount = static_cast<uint64_t>(static_cast<float>(total) * 0.005f);
  const uint64_t highCount = static_cast<uint64_t>(static_cast<float>(total) * 0.995f);
  LevelBounds bounds = {0, 0};
  for (int i = 0; i < 256; ++i) {
    if (cum[i] <= lowCount) bounds.low = i;
    if (cum[i] <= highCount) bounds.high = i;
  }
  return bounds;
}

void LevelTable(LevelBounds bounds, uint8_t table[256]) {
  const int32_t low = bounds.low, high = bounds.high;
  const double factor = high > low ? 255.0 / (high - low) : 0.0;
  for (int c = 0; c < 256; ++c) {
    if (c < low)
      table[c] = 0;
    else if (c > high)
      table[c] = 255;
    else if (high == low)
      table[c] = 0;  // the one value left between equal bounds
    else
      table[c] = static_cast<uint8_t>(static_cast<int32_t>((c - low) * factor));
  }
}

void AutoLevelTables(const PixelRows& source, ChannelTables* tables) {
  // The three weighted terms of every channel value, summed per pixel in the order green, red, blue.
  double green[256], red[256], blue[256];
  for (int c = 0; c < 256; ++c) {
    green[c] = 0.813 * c;
    red[c] = 0.177 * c;
    blue[c] = 0.01 * c;
  }
  uint32_t histogram[256] = {0};
  for (int32_t y = 0; y < source.height; ++y) {
    const uint32_t* in = source.Row(y);
    for (int32_t x = 0; x < source.width; ++x) {
      const uint32_t p = in[x];
      // The weights sum to 1, so the level is at most trunc(255.0) = 255.
      ++histogram[static_cast<int32_t>(green[Green(p)] + red[Red(p)] + blue[Blue(p)])];
    }
  }
  LevelTable(FindLevelBounds(histogram), tables->red);
  memcpy(tables->green, tables->red, 256);
  memcpy(tables->blue, tables->red, 256);
}
