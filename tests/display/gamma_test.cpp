// The display's gamma on the fake system: the ramp words of FadeGamma, timed fades with their yields,
// the fade back when a dimmed display goes, and NativeGamma read and assigned.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "display/display_test.h"

namespace {

const char* const kFadeGamma = "FadeGamma(intensity As Integer, col As Color)";
const char* const kFadeGammaTo = "FadeGammaTo(intensity As Integer, col As Color, ticks As Integer)";
const char* const kNativeGamma = "NativeGamma as memoryblock";

std::vector<WORD> NativeRamp() {
  std::vector<WORD> ramp;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ramp.push_back(NativeLevel(c, i));
  return ramp;
}

// A ramp whose word for channel c and native level n is f(c, n).
std::vector<WORD> RampOf(const std::function<int(int, int)>& f) {
  std::vector<WORD> ramp;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ramp.push_back(static_cast<WORD>(f(c, NativeLevel(c, i))));
  return ramp;
}

using GammaFade = FakeDisplayTest;

TEST_F(GammaFade, RampWordsOfFadeGamma) {
  struct Case {
    int intensity;
    uint32_t colour;
    std::function<int(int, int)> word;  // (channel, native word)
    int gammaIntensity;
    uint32_t gammaColor;
  };
  auto native = [](int, int n) { return n; };
  auto zero = [](int, int) { return 0; };
  const std::vector<Case> cases = {
      {1000, 0x123456, native, 1000, 0},
      {0, 0x000000, zero, 0, 0},
      {0, 0xFFFFFF, [](int, int) { return 65535; }, 0, 0xFFFFFF},  // 1.0 is limited to 65535
      {500, 0xFF0000, [](int c, int n) { return c == 0 ? n / 2 + 32768 : n / 2; }, 500, 0xFF0000},
      {250, 0x0000FF, [](int c, int n) { return c == 2 ? n / 4 + 49152 : n / 4; }, 250, 0x0000FF},
      {500, 0x000000, [](int, int n) { return n / 2; }, 500, 0},
      // Intensities beyond 0 ... 1000 are limited first.
      {2000, 0xFF0000, native, 1000, 0},
      {INT_MAX, 0xFFFFFF, native, 1000, 0},
      {-5, 0xFFFFFF, [](int, int) { return 65535; }, 0, 0xFFFFFF},
      {INT_MIN, 0x000000, zero, 0, 0},
      // The fourth byte is no colour: the ramp keeps to the levels of the other three.
      {0, 0xFF000000, zero, 0, 0xFF000000},
      {0, 0xAB00FF00, [](int c, int) { return c == 1 ? 65535 : 0; }, 0, 0xAB00FF00},
      {500, 0xFFFFFFFF, [](int, int n) { return n / 2 + 32768; }, 500, 0xFFFFFFFF},
  };
  Held display(GetDisplay());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.intensity) + " " + std::to_string(c.colour));
    Fake().written.clear();
    host::Call(display, kFadeGamma, {c.intensity, c.colour});
    ASSERT_EQ(Fake().written.size(), 1u);
    EXPECT_EQ(Fake().written[0], RampOf(c.word));
    EXPECT_EQ(Integer(display, "GammaIntensity"), c.gammaIntensity);
    EXPECT_EQ(host::Get(display, "GammaColor").word(), c.gammaColor);
  }
  // Every effect is computed from the captured ramp, not from what was written last.
  host::Call(display, kFadeGamma, {1000, 0});
  EXPECT_EQ(Fake().written.back(), NativeRamp());
}

TEST_F(GammaFade, TimedFadeStepsByTheClockAndYieldsOnEachStep) {
  REALobject display = GetDisplay();
  int hiddenAtYield = 0;
  std::vector<int> intensities;
  host::SetYieldHook([&] {
    hiddenAtYield += Fake().cursorLevel < 0;
    intensities.push_back(Integer(display, "GammaIntensity"));
  });
  int yields = host::YieldCount();
  // The default clock moves one 16 ms unit at each reading: 60 units for one second.
  host::Call(display, kFadeGammaTo, {0, 0u, 1000});
  EXPECT_EQ(host::YieldCount() - yields, 59);
  ASSERT_EQ(Fake().written.size(), 60u) << "a ramp for each step, and the target";
  EXPECT_EQ(hiddenAtYield, 59) << "the cursor is hidden while the screen fades";
  EXPECT_EQ(Fake().cursorLevel, 0);
  for (size_t k = 0; k < intensities.size(); ++k)
    EXPECT_EQ(intensities[k], static_cast<int>((1.0 - (k + 1) / 60.0) * 1000)) << "step " << k + 1;
  EXPECT_EQ(Fake().written.back(), std::vector<WORD>(768, 0));
  EXPECT_EQ(Integer(display, "GammaIntensity"), 0);
  EXPECT_EQ(host::Get(display, "GammaColor").word(), 0u);

  // Dropping the last reference fades back to the captured ramp, over one second.
  Fake().written.clear();
  intensities.clear();
  yields = host::YieldCount();
  host::Release(display);
  EXPECT_EQ(host::YieldCount() - yields, 59);
  ASSERT_FALSE(Fake().written.empty());
  EXPECT_EQ(Fake().written.back(), NativeRamp());
  EXPECT_EQ(Fake().cursorLevel, 0);
}

TEST_F(GammaFade, TheClockNotTheStepCountMeasuresTheFade) {
  // t0 at unit 100, then jumps to a quarter and to half the way, then past the end: two steps.
  std::vector<DWORD> ticks = {100 * 16, 115 * 16, 130 * 16, 400 * 16};
  size_t next = 0;
  Fake().clock = [&] { return ticks[next < ticks.size() - 1 ? next++ : next]; };
  Held display(GetDisplay());
  using Seen = std::vector<std::pair<int, uint32_t>>;
  Seen seen;
  host::SetYieldHook([&] { seen.push_back({Integer(display, "GammaIntensity"), host::Get(display, "GammaColor").word()}); });
  host::Call(display, kFadeGammaTo, {0, 0xFE0000u, 1000});
  // Each level moves linearly from the start colour towards the target, truncated.
  EXPECT_EQ(seen, (Seen{{750, 0x3F0000u}, {500, 0x7F0000u}}));
  EXPECT_EQ(Integer(display, "GammaIntensity"), 0);
  EXPECT_EQ(host::Get(display, "GammaColor").word(), 0xFE0000u);
  // The next fade starts where this one stopped.
  next = 0;
  seen.clear();
  host::Call(display, kFadeGammaTo, {1000, 0u, 1000});
  EXPECT_EQ(seen, (Seen{{250, 0xBE0000u}, {500, 0x7F0000u}}));
  EXPECT_EQ(Fake().written.back(), NativeRamp());
}

// A fade across the wrap of the 28-bit clock ends on time. (Compared without the wrap, its end would
// lie beyond any reading of the clock, and the fade would never end.)
TEST_F(GammaFade, AFadeAcrossTheClocksWrapEndsOnTime) {
  DWORD tick = 0xFFFFFFF0u - 30 * 16;
  Fake().clock = [&] {
    DWORD now = tick;
    tick += 16;
    return now;
  };
  Held display(GetDisplay());
  int yields = host::YieldCount();
  host::Call(display, kFadeGammaTo, {0, 0u, 1000});
  EXPECT_EQ(host::YieldCount() - yields, 59);
  EXPECT_EQ(Integer(display, "GammaIntensity"), 0);
  host::Call(display, kFadeGamma, {1000, 0});
}

// The longest fade (ticks 2^31 - 1: 128849018 clock units, about 24.9 days) on a clock read in coarse
// steps from just before its wrap ends at the first reading at or past its end, still inside the
// 28-bit span of the clock's units.
TEST_F(GammaFade, TheLongestFadeOnACoarseClockEndsOnTime) {
  struct Row {
    DWORD start, msPerReading;
    int yields;
  };
  const Row rows[] = {
      {0xFFFFFFF0u - 30 * 16, 0x04000000u, 30},  // 2^22 units a reading: the 31st reading is past the end
      {0xFFFFFFF0u, 0x7A000000u, 1},             // a reading short of the end, then almost 2^28 units on
  };
  Held display(GetDisplay());
  for (const Row& row : rows) {
    DWORD tick = row.start;
    Fake().clock = [&] {
      DWORD now = tick;
      tick += row.msPerReading;
      return now;
    };
    int yields = host::YieldCount();
    host::Call(display, kFadeGammaTo, {0, 0u, INT_MAX});
    EXPECT_EQ(host::YieldCount() - yields, row.yields) << "from " << row.start;
    EXPECT_EQ(Integer(display, "GammaIntensity"), 0);
    EXPECT_EQ(Fake().written.back(), std::vector<WORD>(768, 0));
    Fake().clock = nullptr;
    host::Call(display, kFadeGamma, {1000, 0});
  }
}

TEST_F(GammaFade, FadesOfNoStepsApplyTheTargetAtOnce) {
  Held display(GetDisplay());
  for (int ticks : {0, -5, INT_MIN, 10, 16}) {
    SCOPED_TRACE(ticks);
    Fake().written.clear();
    int yields = host::YieldCount();
    host::Call(display, kFadeGammaTo, {0, 0u, ticks});
    EXPECT_EQ(host::YieldCount(), yields);
    ASSERT_EQ(Fake().written.size(), 1u);
    EXPECT_EQ(Fake().written[0], std::vector<WORD>(768, 0));
    EXPECT_EQ(Fake().cursorLevel, 0);
    host::Call(display, kFadeGamma, {1000, 0});
  }
}

// The program may drop its last reference while the fade lets it run: the fade ends first.
TEST_F(GammaFade, TheProgramDropsTheDisplayDuringAFade) {
  int instances = host::LiveCounts().live[host::kInstance];
  REALobject display = GetDisplay();
  bool dropped = false;
  host::SetYieldHook([&] {
    if (!dropped) host::Release(display);
    dropped = true;
  });
  host::Call(display, kFadeGammaTo, {0, 0u, 1000});
  EXPECT_TRUE(dropped);
  EXPECT_EQ(host::LiveCounts().live[host::kInstance], instances) << "gone once the fade ended";
  EXPECT_EQ(Fake().written.back(), NativeRamp()) << "and faded back";
  EXPECT_EQ(Fake().cursorLevel, 0);
}

// The fade back lasts as long as the screen is dimmed (half a second from 500) and keeps the colour
// the screen was faded towards until it lands on the captured ramp.
TEST_F(GammaFade, AHalfDimmedDisplayComesBackInHalfASecond) {
  REALobject display = GetDisplay();
  host::Call(display, kFadeGamma, {500, 0xFF0000u});
  Fake().written.clear();
  int yields = host::YieldCount();
  host::Release(display);
  EXPECT_EQ(host::YieldCount() - yields, 29);
  ASSERT_EQ(Fake().written.size(), 30u) << "a ramp for each of 30 clock units but the last, and the target";
  // Halfway back, at intensity 0.75, red is still lifted by a quarter of the full range.
  EXPECT_EQ(Fake().written[14], RampOf([](int c, int n) { return n * 3 / 4 + (c == 0 ? 16384 : 0); }));
  EXPECT_EQ(Fake().written.back(), NativeRamp());
  EXPECT_EQ(Fake().cursorLevel, 0);
}

TEST_F(GammaFade, AFullIntensityDisplayGoesWithoutAFade) {
  {
    Held display(GetDisplay());
    host::Call(display, kFadeGamma, {0, 0});
    host::Call(display, kFadeGamma, {1000, 0xFF});
    Fake().written.clear();
  }
  EXPECT_TRUE(Fake().written.empty());
}

using NativeGamma = FakeDisplayTest;

std::vector<float> Floats(REALmemoryBlock block) {
  std::vector<float> f(768);
  memcpy(f.data(), host::BlockData(block), 3072);
  return f;
}

TEST_F(NativeGamma, ReadsTheDevicesCurrentRampAndLoadsABlock) {
  Held display(GetDisplay());
  Held block(host::Call(display, kNativeGamma).object());
  ASSERT_NE(block.get(), nullptr);
  ASSERT_EQ(host::BlockSize(block), 3072);
  std::vector<float> table = Floats(block);
  for (int c = 0; c < 3; ++c)
    for (int i : {0, 1, 128, 255}) EXPECT_EQ(table[c * 256 + i], NativeLevel(c, i) / 65536.0f) << c << " " << i;

  // Dimmed, the device's ramp reads as it now is.
  host::Call(display, kFadeGamma, {0, 0});
  Held dimmed(host::Call(display, kNativeGamma).object());
  EXPECT_EQ(Floats(dimmed), std::vector<float>(768, 0.0f));

  // Assigning the first block back restores the screen; the gamma state stays.
  Fake().written.clear();
  host::Assign(display, kNativeGamma, {}, block.get());
  ASSERT_EQ(Fake().written.size(), 1u);
  EXPECT_EQ(Fake().written[0], NativeRamp());
  EXPECT_EQ(Integer(display, "GammaIntensity"), 0);
  // Neither reading nor loading a ramp replaces the one captured when the display was built.
  host::Call(display, kFadeGamma, {1000, 0});
  EXPECT_EQ(Fake().written.back(), NativeRamp());
}

TEST_F(NativeGamma, BlocksThatHoldNoWholeTableChangeNothing) {
  Held display(GetDisplay());
  Held shortBlock(host::NewMemoryBlock(3071));
  Held empty(host::NewMemoryBlock(0));
  Fake().written.clear();
  host::Assign(display, kNativeGamma, {}, shortBlock.get());
  host::Assign(display, kNativeGamma, {}, empty.get());
  host::Assign(display, kNativeGamma, {}, nullptr);
  EXPECT_TRUE(Fake().written.empty());
}

TEST_F(NativeGamma, ValuesOutsideTheRangeAreLimited) {
  Held display(GetDisplay());
  Held block(host::NewMemoryBlock(3072 + 16));
  std::vector<float> table(768, 0.25f);
  table[0] = -1.0f;
  table[1] = 1.0f;
  table[2] = 1e30f;
  table[3] = -INFINITY;
  table[4] = INFINITY;
  table[5] = NAN;
  table[6] = 65535.0f / 65536.0f;
  memcpy(host::BlockData(block), table.data(), 3072);
  Fake().written.clear();
  host::Assign(display, kNativeGamma, {}, block.get());
  ASSERT_EQ(Fake().written.size(), 1u);
  const std::vector<WORD>& ramp = Fake().written[0];
  EXPECT_EQ((std::vector<WORD>(ramp.begin(), ramp.begin() + 8)),
            (std::vector<WORD>{0, 65535, 65535, 0, 65535, 0, 65535, 16384}));
  // Effects are still computed from the captured ramp, not from the loaded one.
  host::Call(display, kFadeGamma, {1000, 0});
  EXPECT_EQ(Fake().written.back(), NativeRamp());
}

// A device that gives no ramp: effects are computed from the straight ramp, and reading gives it.
TEST_F(NativeGamma, AnUnreadableRampReadsAsTheStraightOne) {
  Fake().rampReadable = false;
  Held display(GetDisplay());
  host::Call(display, kFadeGamma, {1000, 0});
  std::vector<WORD> straight;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) straight.push_back(static_cast<WORD>(i * 257));
  ASSERT_FALSE(Fake().written.empty());
  EXPECT_EQ(Fake().written.back(), straight);
  Held block(host::Call(display, kNativeGamma).object());
  ASSERT_EQ(host::BlockSize(block), 3072);
  EXPECT_EQ(Floats(block)[255], 255 * 257 / 65536.0f);
}

}  // namespace
