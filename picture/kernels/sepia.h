// Sepia toning: a grey value from integer weights scaled by 1024, plus an offset per channel.
//
// Rounding: grey = (G * wG + R * wR + B * wB) / 1024 in 64 bits, the quotient truncated toward zero
// (not shifted, which would round negative sums down); each channel grey + offset clamped to 0..255.
#pragma once
#include <stdint.h>

#include "../rows.h"
#include "support.h"

struct SepiaSettings {
  int32_t weightRed, weightGreen, weightBlue;  // factors x 1024
  int32_t offsetRed, offsetGreen, offsetBlue;
};

// A grey weight as an integer scaled by 1024, truncated toward zero; huge values saturate, NaN gives 0.
int32_t SepiaWeight(double factor);

// Tones the pixels of rect from source into target (fourth byte 0); pixels outside rect are not written.
// rect lies inside both pictures, which have the same size. Runs the fastest variant below that the
// processor supports, chosen once.
void SepiaRows(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
               const PixelRows& target);

// The variants, all with identical results. _C is the plain reference. The vector variants work in
// 16-bit lanes (exact while every weight fits in 16 bits signed; others go to the plain kernel).
void SepiaRows_C(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                 const PixelRows& target);
void SepiaRows_SSE2(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                    const PixelRows& target);
void SepiaRows_AVX2(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                    const PixelRows& target);

// True when the vector variants handle these settings themselves.
inline bool SepiaFitsVectors(const SepiaSettings& s) {
  const int32_t w[3] = {s.weightRed, s.weightGreen, s.weightBlue};
  for (int32_t v : w)
    if (v < -32768 || v > 32767) return false;
  return true;
}
