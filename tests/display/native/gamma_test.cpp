// The numeric edges of gamma tables and fades: conversions to device words, limits, colours with a
// fourth byte, the fade's colour path, its step count and its wrapping clock.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "display/gamma.h"

namespace {

TEST(GammaTables, DeviceWordsRoundTripAndAreLimited) {
  DeviceRamp ramp, back;
  for (int i = 0; i < kGammaEntries; ++i) ramp[i] = static_cast<uint16_t>(i * 85 + (i & 1));
  ramp[0] = 0;
  ramp[767] = 65535;
  GammaTable table;
  GammaFromRamp(ramp, &table);
  RampFromGamma(table, back);
  for (int i = 0; i < kGammaEntries; ++i) ASSERT_EQ(back[i], ramp[i]) << i;

  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float entry;
    uint16_t word;
  } cases[] = {{0.0f, 0},          {-0.0f, 0},   {-1.0f, 0},        {-inf, 0},         {nan, 0},
               {1.0f, 65535},      {2.0f, 65535}, {1e38f, 65535},   {inf, 65535},      {0.5f, 32768},
               {1.0f / 65536, 1},  {0.99999f, 65535}, {65534.9f / 65536, 65534}};
  for (const auto& c : cases) {
    for (float& e : table.entry) e = c.entry;
    RampFromGamma(table, back);
    EXPECT_EQ(back[0], c.word) << c.entry;
  }

  LinearGamma(&table);
  RampFromGamma(table, back);
  for (int i = 0; i < kGammaLevels; ++i) EXPECT_EQ(back[512 + i], i * 257);
}

TEST(GammaTables, BlendStaysWithinTheDeviceRange) {
  GammaTable native, out;
  LinearGamma(&native);
  const double intensities[] = {-1e300, -1.0, 0.0, 0.5, 1.0, 2.0, 1e300, std::nan(""),
                                INT_MIN / 1000.0, INT_MAX / 1000.0};
  const uint32_t colours[] = {0, 0xFFFFFF, 0xFF000000, 0xFFFFFFFF, 0x80808080};
  for (double I : intensities)
    for (uint32_t c : colours) {
      BlendGamma(native, I, c, &out);
      for (float e : out.entry) ASSERT_TRUE(e >= 0.0f && e <= 1.0f) << I << " " << c << " " << e;
    }
  EXPECT_EQ(LimitIntensity(std::nan("")), 0.0);
  EXPECT_EQ(LimitIntensity(-0.5), 0.0);
  EXPECT_EQ(LimitIntensity(0.25), 0.25);
  EXPECT_EQ(LimitIntensity(7.0), 1.0);
}

TEST(GammaFades, ColourPath) {
  const struct {
    double f;
    uint32_t from, to, expected;
  } cases[] = {
      {0.0, 0x102030, 0xFFFFFF, 0x102030},
      {0.5, 0x000000, 0xFE0000, 0x7F0000},
      {0.5, 0xFE0000, 0x000000, 0x7F0000},
      {0.999, 0x000000, 0x0000FF, 0x0000FE},
      {1.0, 0x000000, 0x123456, 0x123456},
      {0.5, 0xFF000000, 0x000000, 0x000000},   // fourth bytes are no colour
      {0.5, 0x00000000, 0xFFFFFFFF, 0x7F7F7F},
      {-3.0, 0x102030, 0xFFFFFF, 0x102030},    // fractions outside 0 ... 1 stay at the ends
      {9.0, 0x102030, 0xFFFFFF, 0xFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(FadeColour(c.f, c.from, c.to), c.expected) << c.f << " " << c.to;
}

TEST(GammaFades, StepsAndClock) {
  const struct {
    double seconds;
    int32_t steps;
  } cases[] = {{1.0, 60},   {0.5, 30},  {0.01, 0},   {0.02, 1},  {0.0, 0},
               {-1.0, 0},   {std::nan(""), 0}, {INT_MAX / 1000.0, 128849018},
               {1e12, static_cast<int32_t>(kFadeClockMask - 1)}};
  for (const auto& c : cases) EXPECT_EQ(FadeSteps(c.seconds), c.steps) << c.seconds;

  EXPECT_EQ(FadeClock(1600), 100u);
  EXPECT_EQ(FadeUnitsSince(100, 130), 30u);
  // Across the wrap of the tick count, and of the 28-bit units.
  EXPECT_EQ(FadeUnitsSince(FadeClock(0xFFFFFFF0u), FadeClock(0x00000010u)), 2u);
  EXPECT_EQ(FadeUnitsSince(kFadeClockMask, 0), 1u);
  // A clock that went back reads as a long time gone, so a fade ends rather than waits.
  EXPECT_GT(FadeUnitsSince(100, 99), 0x0FFFFFF0u);
}

}  // namespace
