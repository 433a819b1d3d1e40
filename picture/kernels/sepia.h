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
// rect lies inside both pictures, which have the same size.
void SepiaRows(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
               const PixelRows& target);
