#include "adjust.h"

#include <string.h>

#include "cpu.h"
#include "support.h"

void MapChannels_C(const PixelRows& source, const PixelRows& target, const ChannelTables& tables) {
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

void InvertRect_C(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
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

void LuminanceHistogram_C(const PixelRows& source, uint32_t histogram[256]) {
  // The three weighted terms of every channel value, summed per pixel in the order green, red, blue.
  double green[256], red[256], blue[256];
  for (int c = 0; c < 256; ++c) {
    green[c] = 0.813 * c;
    red[c] = 0.177 * c;
    blue[c] = 0.01 * c;
  }
  for (int32_t y = 0; y < source.height; ++y) {
    const uint32_t* in = source.Row(y);
    for (int32_t x = 0; x < source.width; ++x) {
      const uint32_t p = in[x];
      // The weights sum to 1, so the level is at most trunc(255.0) = 255.
      ++histogram[static_cast<int32_t>(green[Green(p)] + red[Red(p)] + blue[Blue(p)])];
    }
  }
}

void AutoLevelTables(const PixelRows& source, ChannelTables* tables) {
  uint32_t histogram[256] = {0};
  LuminanceHistogram(source, histogram);
  LevelTable(FindLevelBounds(histogram), tables->red);
  memcpy(tables->green, tables->red, 256);
  memcpy(tables->blue, tables->red, 256);
}

namespace {
// The slope and offset of a limited straight line through one table for the shift, if there is one.
// For a slope a the offsets that fit every entry form the range from the largest lower bound to the
// smallest upper bound; the width of that range is a concave function of a, so its maximum is found
// by ternary search over the slopes that 16-bit multiply-adds can form.
bool FitLine(const uint8_t table[256], int shift, int32_t* slope, int32_t* offset) {
  const int64_t one = int64_t{1} << shift;
  const int64_t none = int64_t{1} << 60;  // no bound: the entry is 0 (no lower) or 255 (no upper)
  int64_t low[256], high[256];
  bool constant = true;
  for (int c = 0; c < 256; ++c) {
    low[c] = table[c] > 0 ? table[c] * one : -none;
    high[c] = table[c] < 255 ? (table[c] + 1) * one - 1 : none;
    constant = constant && table[c] == table[0];
  }
  if (constant) {
    *slope = 0;
    *offset = static_cast<int32_t>(table[0] * one);
    return true;
  }
  auto room = [&](int64_t a, int64_t* b) {
    int64_t lowest = -none * 2, highest = none * 2;
    for (int c = 0; c < 256; ++c) {
      const int64_t l = low[c] - a * c, h = high[c] - a * c;
      if (l > lowest) lowest = l;
      if (h < highest) highest = h;
    }
    *b = lowest;
    return highest - lowest;
  };
  int64_t first = -(int64_t{32768} * 128), last = int64_t{32767} * 128 + 127, b;
  while (last - first > 2) {
    const int64_t m1 = first + (last - first) / 3, m2 = last - (last - first) / 3;
    if (room(m1, &b) < room(m2, &b))
      first = m1 + 1;
    else
      last = m2;
  }
  for (int64_t a = first; a <= last; ++a) {
    if (room(a, &b) < 0) continue;
    bool fits = true;
    for (int c = 0; c < 256 && fits; ++c) {
      const int64_t v = a * c + b;
      fits = v >= INT32_MIN && v <= INT32_MAX && Clamp255(v >> shift) == table[c];
    }
    if (!fits) continue;
    *slope = static_cast<int32_t>(a);
    *offset = static_cast<int32_t>(b);
    return true;
  }
  return false;
}
}  // namespace

bool FitLines(const ChannelTables& tables, ChannelLines* lines) {
  // Finer grids first; coarser ones reach steeper lines.
  const int shifts[] = {20, 16, 12, 8};
  for (int shift : shifts) {
    if (FitLine(tables.blue, shift, &lines->slope[0], &lines->offset[0]) &&
        FitLine(tables.green, shift, &lines->slope[1], &lines->offset[1]) &&
        FitLine(tables.red, shift, &lines->slope[2], &lines->offset[2])) {
      lines->shift = shift;
      return true;
    }
  }
  return false;
}

void MapWords(const PixelRows& source, const PixelRows& target, const ChannelTables& tables) {
  uint32_t red[256], green[256], blue[256];
  for (int c = 0; c < 256; ++c) {
    red[c] = static_cast<uint32_t>(tables.red[c]) << 16;
    green[c] = static_cast<uint32_t>(tables.green[c]) << 8;
    blue[c] = tables.blue[c];
  }
  for (int32_t i = 0; i < target.height; ++i) {
    const int32_t y = RowUpward(source, i);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source.Row(y));
    uint32_t* out = target.Row(y);
    for (int32_t x = 0; x < target.width; ++x) out[x] = red[in[4 * x + 2]] | green[in[4 * x + 1]] | blue[in[4 * x]];
  }
}

// ---- Variant selection ----
namespace {
typedef void (*MapKernel)(const PixelRows&, const PixelRows&, const ChannelTables&);
typedef void (*InvertKernel)(const PixelRows&, const PixelRows&, int32_t, int32_t, int32_t, int32_t);
typedef void (*HistogramKernel)(const PixelRows&, uint32_t*);

struct AdjustKernels {
  MapKernel map;
  InvertKernel invert;
  HistogramKernel histogram;
};

AdjustKernels Choose() {
  const CpuFeatures& f = KernelFeatures();
  if (f.avx2) return AdjustKernels{MapChannels_AVX2, InvertRect_AVX2, LuminanceHistogram_AVX2};
  if (f.sse2) return AdjustKernels{MapChannels_SSE2, InvertRect_SSE2, LuminanceHistogram_SSE2};
  return AdjustKernels{MapChannels_C, InvertRect_C, LuminanceHistogram_C};
}

const AdjustKernels& Chosen() {
  static const AdjustKernels kernels = Choose();
  return kernels;
}
}  // namespace

void MapChannels(const PixelRows& source, const PixelRows& target, const ChannelTables& tables) {
  Chosen().map(source, target, tables);
}

void InvertRect(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                int32_t height) {
  Chosen().invert(source, target, left, top, width, height);
}

void LuminanceHistogram(const PixelRows& source, uint32_t histogram[256]) { Chosen().histogram(source, histogram); }
