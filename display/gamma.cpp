/*
 * Does the arithmetic behind the display's gamma, without touching the device or keeping state.
 * Ramp words become floats as fractions of 65536, with the channels stored one after another.
 * Blending works on those floats, and range limits are applied on the way back to words.
 */
#include "gamma.h"

void LinearGamma(GammaTable* table) {
  // Level 255 gives 65535/65536, which RampFromGamma turns back into exactly 65535.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kGammaLevels; ++i) table->entry[c * kGammaLevels + i] = static_cast<float>(i * 257 / 65536.0);
}

void GammaFromRamp(const DeviceRamp ramp, GammaTable* table) {
  for (int i = 0; i < kGammaEntries; ++i) table->entry[i] = static_cast<float>(ramp[i] / 65536.0);
}

void RampFromGamma(const GammaTable& table, DeviceRamp ramp) {
  for (int i = 0; i < kGammaEntries; ++i) {
    // Limited before the conversion, so that no value outside the word's range is ever truncated.
    double v = table.entry[i] * 65536.0;
    // Written as a negation so that NaN, which a caller's memory block can contain, also becomes
    // 0.
    if (!(v > 0.0)) ramp[i] = 0;
    else if (v >= 65535.0) ramp[i] = 65535;
    else ramp[i] = static_cast<uint16_t>(v);
  }
}

double LimitIntensity(double intensity) {
  if (!(intensity > 0.0)) return 0.0;
  return intensity < 1.0 ? intensity : 1.0;
}

ColourLevels LevelsOf(uint32_t colour) {
  ColourLevels levels = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>(colour & 0xFF)};
  return levels;
}

void BlendGamma(const GammaTable& native, double intensity, uint32_t colour, GammaTable* out) {
  double I = LimitIntensity(intensity);
  double k = 1.0 - I;
  ColourLevels c = LevelsOf(colour);
  // The colour fills what dimming removes: at intensity 0.5, a red of 255 adds 0.5 to every red
  // entry.
  const double offset[3] = {c.red * k / 255, c.green * k / 255, c.blue * k / 255};
  for (int ch = 0; ch < 3; ++ch)
    for (int i = 0; i < kGammaLevels; ++i) {
      int n = ch * kGammaLevels + i;
      out->entry[n] = static_cast<float>(native.entry[n] * I + offset[ch]);
    }
}

namespace {
// A level on its way from one value to another, truncated toward zero.
uint32_t Between(double f, int from, int to) {
  double f01 = f > 0.0 ? (f < 1.0 ? f : 1.0) : 0.0;
  // Signed arithmetic lets a channel fall: 200 to 100 at 0.25 gives 175.
  return static_cast<uint32_t>(static_cast<int>(f01 * (to - from) + from));
}
}  // namespace

uint32_t FadeColour(double f, uint32_t from, uint32_t to) {
  ColourLevels s = LevelsOf(from), t = LevelsOf(to);
  return (Between(f, s.red, t.red) << 16) + (Between(f, s.green, t.green) << 8) + Between(f, s.blue, t.blue);
}

int32_t FadeSteps(double seconds) {
  double steps = seconds * 60;
  // Under one step, or NaN, gives 0, and FadeGammaOver then leaves its loop before dividing by
  // steps.
  if (!(steps >= 1.0)) return 0;
  return steps < kFadeClockMask ? static_cast<int32_t>(steps) : static_cast<int32_t>(kFadeClockMask - 1);
}
