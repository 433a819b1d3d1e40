// Plain transcriptions of the geometric transforms, pixel by pixel, for checking the kernels and the
// plug-in bit for bit. Sources are read through PixelRows (S(x, y), row 0 at the top).
#pragma once
#include <math.h>
#include <stdint.h>

#include "geometry_image.h"

namespace geometry_reference {

// c counts from the lowest byte: for 0x00112233, c = 0 gives 0x33 and c = 2 gives 0x11.
inline uint32_t Byte(uint32_t word, int c) { return (word >> (8 * c)) & 0xFF; }

// Turns counter-clockwise: the top row of T is the last column of S read downwards, so the top
// right corner moves to the top left. Width and height change places.
inline Image Rotate90(const PixelRows& S) {
  const int32_t W = S.width, H = S.height;
  Image T(H, W);
  for (int32_t y = 0; y < W; ++y)
    for (int32_t x = 0; x < H; ++x) T.At(x, y) = S.At(W - 1 - y, x);
  return T;
}

inline Image Rotate180(const PixelRows& S) {
  const int32_t W = S.width, H = S.height;
  Image T(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) T.At(x, y) = S.At(W - 1 - x, H - 1 - y);
  return T;
}

// Turns clockwise by a quarter: the top left pixel of T comes from the bottom left of S.
inline Image Rotate270(const PixelRows& S) {
  const int32_t W = S.width, H = S.height;
  Image T(H, W);
  for (int32_t y = 0; y < W; ++y)
    for (int32_t x = 0; x < H; ++x) T.At(x, y) = S.At(y, H - 1 - x);
  return T;
}

inline Image HMirror(const PixelRows& S) {
  Image T(S.width, S.height);
  for (int32_t y = 0; y < S.height; ++y)
    for (int32_t x = 0; x < S.width; ++x) T.At(x, y) = S.At(S.width - 1 - x, y);
  return T;
}

inline Image VMirror(const PixelRows& S) {
  Image T(S.width, S.height);
  for (int32_t y = 0; y < S.height; ++y)
    for (int32_t x = 0; x < S.width; ++x) T.At(x, y) = S.At(x, S.height - 1 - y);
  return T;
}

inline Image Copy(const PixelRows& S) { return FromRows(S); }

// SkewRow(S, T, y, k, w, b), step by step.
inline void SkewRow(const PixelRows& S, Image& T, int32_t y, int32_t k, double w, uint32_t b) {
  // k is the whole-pixel shift and w the fraction from 0 up to 1. Each pixel hands the share w of
  // its value to its right neighbour through prev; bw is the share a background pixel would hand
  // on.
  int32_t bw[3], prev[3];
  for (int c = 0; c < 3; ++c) bw[c] = (int32_t)(w * Byte(b, c));
  for (int32_t x = 0; x < T.width; ++x) T.At(x, y) = b;
  // Starting from the background's share blends the first source pixel with the background to its
  // left.
  for (int c = 0; c < 3; ++c) prev[c] = bw[c];
  for (int32_t x = 0; x < S.width; ++x) {
    uint32_t p = S.At(x, y), out = 0;
    for (int c = 0; c < 3; ++c) {
      int32_t pc = Byte(p, c);
      int32_t left = (int32_t)(w * pc);
      // The pixel keeps what it did not hand on and adds its left neighbour's share: with w =
      // 0.25, 200 after 100 gives 200 - 50 + 25 = 175.
      out |= (uint32_t)((pc - left + prev[c]) % 256) << (8 * c);
      prev[c] = left;
    }
    // Pixels shifted outside T are dropped, but prev has already been updated, so the first
    // visible pixel still receives the right share.
    if (0 <= x + k && x + k < T.width) T.At(x + k, y) = out;
  }
  // One pixel past the shifted row takes the share left over from the last source pixel, blended
  // with background. With w = 0 it is plain background.
  int32_t x = S.width + k;
  if (0 <= x && x < T.width) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= (uint32_t)(((int32_t)Byte(b, c) - bw[c] + prev[c]) % 256) << (8 * c);
    T.At(x, y) = out;
  }
}

// SkewColumn(S, T, x, k, w, b): the same along column x.
inline void SkewColumn(const PixelRows& S, Image& T, int32_t x, int32_t k, double w, uint32_t b) {
  int32_t bw[3], prev[3];
  for (int c = 0; c < 3; ++c) bw[c] = (int32_t)(w * Byte(b, c));
  for (int32_t y = 0; y < T.height; ++y) T.At(x, y) = b;
  for (int c = 0; c < 3; ++c) prev[c] = bw[c];
  for (int32_t y = 0; y < S.height; ++y) {
    uint32_t p = S.At(x, y), out = 0;
    for (int c = 0; c < 3; ++c) {
      int32_t pc = Byte(p, c);
      int32_t left = (int32_t)(w * pc);
      out |= (uint32_t)((pc - left + prev[c]) % 256) << (8 * c);
      prev[c] = left;
    }
    // As in SkewRow, the carry in prev survives clipping at the top and bottom of T.
    if (0 <= y + k && y + k < T.height) T.At(x, y + k) = out;
  }
  int32_t y = S.height + k;
  if (0 <= y && y < T.height) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= (uint32_t)(((int32_t)Byte(b, c) - bw[c] + prev[c]) % 256) << (8 * c);
    T.At(x, y) = out;
  }
}

// Rotation by three shears of S by 0 < residual < 90 degrees.
inline Image ShearRotate(const PixelRows& S, double residual, uint32_t background) {
  const int32_t W = S.width, H = S.height;
  double theta = residual * 3.141592653589793 / 180;
  // Shearing rows by t, columns by s and rows by t again makes a counter-clockwise turn, the same
  // direction as Rotate90.
  double s = sin(theta), t = tan(theta / 2);

  Image T1(W + (int32_t)(H * t), H);
  for (int32_t y = 0; y < H; ++y) {
    // The shift is taken at the row's centre and grows downwards; g - k is the fraction that
    // SkewRow expects.
    double g = (y + 0.5) * t;
    int32_t k = (int32_t)floor(g);
    SkewRow(S, T1, y, k, g - k, background);
  }

  Image T2(T1.width, (int32_t)(H * cos(theta) + W * s) + 1);
  // The leftmost column moves down furthest, and the shift shrinks by s per column, going negative
  // after column W - 1.
  double o = (W - 1) * s;
  for (int32_t x = 0; x < T2.width; ++x) {
    // floor is needed rather than a cast, because the fraction must not be negative: o = -0.3
    // gives k = -1 and a fraction of 0.7.
    int32_t k = (int32_t)floor(o);
    SkewColumn(T1.rows(), T2, x, k, o - k, background);
    // The offset is accumulated instead of computed from x; the rounding of the two ways can
    // differ and alter a truncated byte.
    o = o - s;
  }

  Image T3((int32_t)(W * cos(theta) + H * s) + 1, T2.height);
  // Starts at or left of zero, so the upper rows move left and cut away the margin that the first
  // shear added; T3 can be narrower than T2.
  o = -(W - 1) * s * t;
  for (int32_t y = 0; y < T3.height; ++y) {
    int32_t k = (int32_t)floor(o);
    SkewRow(T2.rows(), T3, y, k, o - k, background);
    o = o + t;
  }
  return T3;
}

// RotateYVK on angles that the stepwise normalisation can reach. Sets *isClone when the result is the
// 32-bit copy, whose fourth byte comes from the host's drawing.
inline Image Rotate(const PixelRows& S, double angle, uint32_t background, bool* isClone = nullptr) {
  while (angle >= 360) angle -= 360;
  while (angle < 0) angle += 360;
  if (angle == 360) angle = 0;  // a tiny negative angle rounds up to 360
  if (isClone) *isClone = angle == 0;
  if (angle == 0) return Copy(S);
  if (angle == 90) return Rotate90(S);
  if (angle == 180) return Rotate180(S);
  if (angle == 270) return Rotate270(S);
  Image base;
  double residual;
  // An exact quarter turn takes care of the large part, leaving a residual strictly between 0 and
  // 90 degrees: 100 becomes Rotate90 plus a shear rotation by 10. Exact multiples of 90 have
  // already returned, without any blending.
  if (angle > 90 && angle < 180) {
    base = Rotate90(S);
    residual = angle - 90;
  } else if (angle > 180 && angle < 270) {
    base = Rotate180(S);
    residual = angle - 180;
  } else if (angle > 270) {
    base = Rotate270(S);
    residual = angle - 270;
  } else {
    base = Copy(S);
    residual = angle;
  }
  return ShearRotate(base.rows(), residual, background);
}

// Box scaling; the last box is kept inside the source when rounding would push it past the edge.
inline Image BoxScale(const PixelRows& S, int32_t width, int32_t height) {
  const int32_t W = S.width, H = S.height;
  double fx = (double)W / width, fy = (double)H / height;
  // The box size is rounded up, so boxes may overlap: 10 pixels to 4 gives a step of 2.5, boxes of
  // 3 and starts at 0, 2, 5 and 7. When enlarging, the box is one pixel and source pixels simply
  // repeat.
  int32_t bx = (int32_t)ceil(fx), by = (int32_t)ceil(fy);
  int64_t area = (int64_t)bx * by;
  Image T(width, height);
  for (int32_t i = 0; i < height; ++i)
    for (int32_t j = 0; j < width; ++j) {
      int32_t x0 = (int32_t)(j * fx), y0 = (int32_t)(i * fy);
      if (x0 + bx > W) x0 = W - bx;
      if (y0 + by > H) y0 = H - by;
      int64_t sum[3] = {0, 0, 0};
      for (int32_t y = y0; y <= y0 + by - 1; ++y)
        for (int32_t x = x0; x <= x0 + bx - 1; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += Byte(S.At(x, y), c);
      uint32_t out = 0;
      // The average is truncated, and the fourth byte is written as 0.
      for (int c = 0; c < 3; ++c) out |= (uint32_t)(sum[c] / area) << (8 * c);
      T.At(j, i) = out;
    }
  return T;
}

// Cubic weight w(h) for the fraction d, a = 0, in single precision.
inline float CubicWeight(int h, float d) {
  // With a = 0 the two outer weights vanish and the inner ones add up to 1: d = 0.25 gives 0.84375
  // for h = 0 and 0.15625 for h = 1.
  const float a = 0.0f;
  float d2 = d * d, d3 = d2 * d;
  switch (h) {
    case -1: return a * d3 - 2 * a * d2 + a * d;
    case 0: return (a + 2) * d3 - (a + 3) * d2 + 1;
    case 1: return -(a + 2) * d3 + (2 * a + 3) * d2 - a * d;
    default: return -a * d3 + a * d2;
  }
}

// Cubic enlargement to width x height (both larger than the source).
inline Image CubicEnlarge(const PixelRows& S, int32_t width, int32_t height) {
  const int32_t W = S.width, H = S.height;
  Image T(width, height);
  // Holds one source row's worth of vertically interpolated values, which the horizontal pass
  // below then reads.
  std::vector<float> v(W);
  for (int byte = 0; byte < 4; ++byte)
    for (int32_t Y = 0; Y < height; ++Y) {
      // Quotient and remainder split the source position exactly: row 3 of 10 from 4 source rows
      // gives 12 / 10, so bY = 1 and dY = 0.2. The product is 64-bit to avoid overflow.
      int32_t bY = (int32_t)((int64_t)Y * H / height);
      float dY = (float)((int64_t)Y * H % height) / (float)height;
      for (int32_t x = 0; x < W; ++x) {
        v[x] = 0;
        for (int h = -1; h <= 2; ++h)
          if (bY + h >= 0 && bY + h <= H - 1) v[x] = v[x] + CubicWeight(h, dY) * (float)Byte(S.At(x, bY + h), byte);
      }
      for (int32_t X = 0; X < width; ++X) {
        int32_t bX = (int32_t)((int64_t)X * W / width);
        float dX = (float)((int64_t)X * W % width) / (float)width;
        // Starting at one half makes the later truncation round to the nearest value.
        float acc = 0.5f;
        for (int h = -1; h <= 2; ++h)
          if (bX + h >= 0 && bX + h <= W - 1) acc = acc + CubicWeight(h, dX) * v[bX + h];
        uint32_t value = acc <= 0 ? 0 : acc >= 255 ? 255 : (uint32_t)(int32_t)acc;
        // Replaces one byte per pass, keeping those that earlier passes of the byte loop have
        // written; the fourth byte is interpolated too.
        T.At(X, Y) = (T.At(X, Y) & ~(0xFFu << (8 * byte))) | (value << (8 * byte));
      }
    }
  return T;
}

// ScaleYVK without its failure paths.
inline Image Scale(const PixelRows& S, int32_t width, int32_t height, bool antiAlias) {
  // The cubic path needs growth in both directions; if either side stays equal or shrinks, box
  // scaling is used even with antiAlias set.
  if (antiAlias && S.width < width && S.height < height) return CubicEnlarge(S, width, height);
  return BoxScale(S, width, height);
}

}  // namespace geometry_reference
