// Gamma tables: the screen's gamma ramp as floats, and the dimmed or tinted tables computed from it.
// Pure code: no host, no Win32.
#pragma once
#include <stdint.h>

enum { kGammaLevels = 256, kGammaEntries = 3 * kGammaLevels, kGammaTableBytes = kGammaEntries * 4 };

// Red entries 0..255, green 256..511, blue 512..767; entry i of a channel is the device's 16-bit
// ramp value for input level i divided by 65536, so 0.0 to just under 1.0 spans the device's range.
struct GammaTable {
  float entry[kGammaEntries];
};
static_assert(sizeof(GammaTable) == kGammaTableBytes, "768 floats");

// The device ramp: red, green and blue arrays of 256 words, as the system exchanges it.
typedef uint16_t DeviceRamp[kGammaEntries];

// The straight ramp of a display without correction (level i at i x 257), the reference used when
// the device does not say what its ramp is.
void LinearGamma(GammaTable* table);
void GammaFromRamp(const DeviceRamp ramp, GammaTable* table);
// Each entry times 65536, truncated toward zero and limited to 0..65535 (a NaN reads as 0).
void RampFromGamma(const GammaTable& table, DeviceRamp ramp);

// An intensity limited to 0.0 .. 1.0 (a NaN reads as 0.0).
double LimitIntensity(double intensity);

// The red, green and blue levels 0..255 of a host colour 0x00RRGGBB; the fourth byte is not colour.
struct ColourLevels {
  int red, green, blue;
};
ColourLevels LevelsOf(uint32_t colour);

// The native table dimmed to an intensity (limited first) and lifted towards the colour: each entry
// is native x I + level x (1 - I) / 255, computed in double precision and stored as a float.
void BlendGamma(const GammaTable& native, double intensity, uint32_t colour, GammaTable* out);

// The colour a fade shows at fraction f (0.0 .. 1.0) of its way from one colour to another: each
// level moves linearly and is truncated toward zero.
uint32_t FadeColour(double f, uint32_t from, uint32_t to);
// A fade is timed by the tick count in 16-millisecond units (ticks shifted right by 4), a clock of
// 28 bits that wraps; the units elapsed since a start are the difference within those bits.
enum : uint32_t { kFadeClockMask = 0x0FFFFFFF };
inline uint32_t FadeClock(uint32_t tickCount) { return tickCount >> 4; }
inline uint32_t FadeUnitsSince(uint32_t start, uint32_t now) { return (now - start) & kFadeClockMask; }
// The number of clock units a fade of this many seconds lasts: 60 a second, truncated toward zero;
// 0 for no time at all, and less than the clock's span however long.
int32_t FadeSteps(double seconds);
