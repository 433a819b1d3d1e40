// Plain transcriptions of the colour adjustments, evaluated pixel by pixel in double precision.
#pragma once
#include <math.h>
#include <stdint.h>

#include "geometry_image.h"

namespace geometry_reference {

// Conversions that are undefined in C for NaN or out-of-range values saturate (NaN gives 0).
inline int64_t Trunc64(double v) {
  // NaN is the only value unequal to itself; it has to be caught first, because it fails both
  // range tests below and would reach the cast.
  if (v != v) return 0;
  // The literal rounds up to 2^63 as a double, the first value that no longer fits, so >= rather
  // than > is needed here.
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return (int64_t)v;
}

// NaN fails both comparisons and comes out unchanged; callers that may produce it pass the result
// through Trunc64, which makes it 0.
inline double ClampDouble(double v) { return v > 255 ? 255 : v < 0 ? 0 : v; }
inline int64_t ClampInt(int64_t v) { return v > 255 ? 255 : v < 0 ? 0 : v; }

// Applies f(channel index 0 red, 1 green, 2 blue; value) to every pixel; fourth byte 0.
template <typename F>
Image MapPixels(const PixelRows& S, F f) {
  Image T(S.width, S.height);
  for (int32_t y = 0; y < S.height; ++y)
    for (int32_t x = 0; x < S.width; ++x) {
      uint32_t p = S.At(x, y);
      uint32_t r = f(0, (p >> 16) & 0xFF), g = f(1, (p >> 8) & 0xFF), b = f(2, p & 0xFF);
      // The channels are packed without masking, so f must return at most 255 or it spills into
      // the neighbouring channel.
      T.At(x, y) = (r << 16) | (g << 8) | b;
    }
  return T;
}

inline Image ChangeCustom(const PixelRows& S, double a, double b) {
  return MapPixels(S, [&](int, uint32_t c) { return (uint32_t)Trunc64(ClampDouble(a * c + b)); });
}

inline Image ChangeContrast(const PixelRows& S, double xr, double xg, double xb) {
  const double x[3] = {xr, xg, xb};
  return MapPixels(S, [&](int i, uint32_t c) {
    // The level 127 is the fixed point: with x = 0.5, 200 becomes 127 + 73 * 1.5 = 236.5, stored
    // as 236. The signed cast matters, since c - 127 would wrap for darker values.
    return (uint32_t)Trunc64(ClampDouble(127 + ((int32_t)c - 127) * (1 + x[i])));
  });
}

inline Image ChangeBrightnessAbsolute(const PixelRows& S, double r, double g, double b) {
  const double x[3] = {r, g, b};
  return MapPixels(S, [&](int i, uint32_t c) { return (uint32_t)ClampInt(Trunc64(c + x[i])); });
}

inline Image ChangeBrightnessLinear(const PixelRows& S, double r, double g, double b) {
  const double x[3] = {r, g, b};
  return MapPixels(S, [&](int i, uint32_t c) {
    double s, o;
    // A negative x squeezes 0..255 into 0..255+x; otherwise the range becomes x..255. For x = 51
    // the scale is 0.8 and the offset 51, so 100 gives 131; for x = -51 it gives 80.
    if (x[i] < 0) {
      s = (255 + x[i]) / 255;
      o = 0;
    } else {
      s = (255 - x[i]) / 255;
      o = x[i];
    }
    // Nothing is clamped here: the low byte is kept, so x = 300 turns 0 into 300 and then 44.
    return (uint32_t)(Trunc64(c * s + o) & 0xFF);
  });
}

// Writes the inverted rectangle into T (the new picture, of S's size); the rest of T stays.
inline void Invert(const PixelRows& S, Image& T, int32_t left, int32_t top, int32_t width, int32_t height) {
  // The sums are 64-bit because left + width can exceed the 32-bit range; a rectangle wholly
  // outside S leaves the loops empty.
  int64_t right = (int64_t)left + width, bottom = (int64_t)top + height;
  int64_t l = left < 0 ? 0 : left, t = top < 0 ? 0 : top;
  if (right > S.width) right = S.width;
  if (bottom > S.height) bottom = S.height;
  for (int64_t y = t; y < bottom; ++y)
    for (int64_t x = l; x < right; ++x) {
      uint32_t p = S.At((int32_t)x, (int32_t)y);
      uint32_t b = 255 - (p & 0xFF), g = 255 - ((p >> 8) & 0xFF), r = 255 - ((p >> 16) & 0xFF);
      T.At((int32_t)x, (int32_t)y) = (r << 16) | (g << 8) | b;
    }
}

inline Image AutoLevel(const PixelRows& S, int32_t* lowOut = nullptr, int32_t* highOut = nullptr) {
  int64_t count[256] = {0};
  for (int32_t y = 0; y < S.height; ++y)
    for (int32_t x = 0; x < S.width; ++x) {
      uint32_t p = S.At(x, y);
      // The weights add up to 1, which keeps L inside the 256 entries of count.
      int32_t L = (int32_t)(0.813 * ((p >> 8) & 0xFF) + 0.177 * ((p >> 16) & 0xFF) + 0.01 * (p & 0xFF));
      count[L]++;
    }
  int64_t cum[256], running = 0;
  for (int i = 0; i < 256; ++i) cum[i] = running += count[i];
  int64_t total = cum[255];
  int64_t lowCount = (int64_t)((float)total * 0.005f);
  int64_t highCount = (int64_t)((float)total * 0.995f);
  int32_t low = 0, high = 0;
  // cum never decreases, so the last match wins. For 100 pixels the limits are 0 and 99: low is
  // the last level with no pixel at or below it, high the last with at most 99, and each stays 0
  // if no level qualifies.
  for (int i = 0; i < 256; ++i) {
    if (cum[i] <= lowCount) low = i;
    if (cum[i] <= highCount) high = i;
  }
  if (lowOut) *lowOut = low;
  if (highOut) *highOut = high;
  // A single-colour picture gives high == low and an infinite factor; the lambda returns before
  // using it in that case.
  double factor = 255.0 / (high - low);
  return MapPixels(S, [&](int, uint32_t c) -> uint32_t {
    if ((int32_t)c < low) return 0;
    if ((int32_t)c > high) return 255;
    if (high == low) return 0;
    // With low 50 and high 178 the factor is 1.9921875, so 114 becomes 127.5 and is stored as 127.
    return (uint32_t)(int32_t)(((int32_t)c - low) * factor);
  });
}

}  // namespace geometry_reference
