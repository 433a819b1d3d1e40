// The display's mode table, its current mode, the selection methods and the lifetime of displays
// and resolutions, on the fake display system.
#include <gtest/gtest.h>

#include "display/display_test.h"

namespace {

const char* const kGetResolution = "GetResolution(num As Integer) As ResolutionYVK";
const char* const kCount = "ResolutionCount(safe As Boolean) As Integer";
const char* const kCurrent = "GetCurrentResolution As ResolutionYVK";
const char* const kBest = "GetBestResolution(width As Integer, height As Integer, depth As Integer, safe As Boolean) "
                          "As ResolutionYVK";
const char* const kBestAnyDepth = "GetBestResolution(width As Integer, height As Integer, safe As Boolean) As "
                                  "ResolutionYVK";
const char* const kLargest = "GetLargestResolution(depth As Integer, safe As Boolean) As ResolutionYVK";
const char* const kLargestAnyDepth = "GetLargestResolution(safe As Boolean) As ResolutionYVK";

const Mode kNone = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

using DisplayModes = FakeDisplayTest;

TEST_F(DisplayModes, TableFollowsTheSystemsOrder) {
  Held display(GetDisplay());
  ASSERT_NE(display.get(), nullptr);
  EXPECT_EQ(Fake().largestSize, 148u) << "records are asked for in their 148-byte form";
  ASSERT_EQ(host::Call(display, kCount, {false}).integer(), 7);
  EXPECT_EQ(host::Call(display, kCount, {true}).integer(), 7) << "safe is ignored";
  for (int depth : {0, 8, 32})
    for (bool safe : {false, true})
      EXPECT_EQ(host::Call(display, "ResolutionCount(depth As Integer, safe As Boolean) As Integer", {depth, safe})
                    .integer(), 0);
  for (int i = 0; i < 7; ++i) {
    Held r(host::Call(display, kGetResolution, {i}).object());
    ASSERT_NE(r.get(), nullptr) << i;
    EXPECT_EQ(ModeOf(r), Fake().modes[i]) << i;
    EXPECT_EQ(Integer(r, "ResolutionNum"), i);
    EXPECT_EQ(Integer(r, "DisplayNum"), 0);
    EXPECT_EQ(Integer(r, "Left"), 0);
    EXPECT_EQ(Integer(r, "Top"), 0);
    EXPECT_FALSE(host::Get(r, "IsSafe").boolean());
  }
  // Indices outside the table, including ones whose low 16 bits would name a mode.
  for (int i : {-1, 7, 8, 65536, 65536 + 3, -65536, INT32_MIN, INT32_MAX})
    EXPECT_EQ(host::Call(display, kGetResolution, {i}).object(), nullptr) << i;
  // Each call makes a new resolution.
  Held a(host::Call(display, kGetResolution, {2}).object());
  Held b(host::Call(display, kGetResolution, {2}).object());
  EXPECT_NE(a.get(), b.get());
}

TEST_F(DisplayModes, CurrentModeIsTheDevicesWithTheLowestRefreshRate) {
  struct Case {
    Mode device;
    Mode expected;
  };
  const Case cases[] = {
      {{800, 600, 32, 0}, {800, 600, 32, 60}},    // 75 then 60: the lower wins
      {{1024, 768, 32, 0}, {1024, 768, 32, 60}},  // 70 then 60
      {{1024, 768, 16, 0}, {1024, 768, 16, 60}},  // depth tells modes of one size apart
      {{640, 480, 8, 0}, {640, 480, 8, 60}},
      {{1280, 1024, 32, 0}, kNone},               // a mode the table lacks reads -1
      {{800, 600, 24, 0}, kNone},
  };
  for (const Case& c : cases) {
    Fake().device = c.device;
    Held display(GetDisplay());
    EXPECT_EQ(ModeOf(display), c.expected) << ToString(c.device);
    Held current(host::Call(display, kCurrent).object());
    ASSERT_NE(current.get(), nullptr);
    EXPECT_EQ(ModeOf(current), c.expected);
    EXPECT_EQ(Integer(current, "ResolutionNum"), -1) << "the device's mode has no index";
  }
  // On equal rates the earlier record wins; the whole record is the table's.
  Fake().modes = {{800, 600, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 72}};
  Fake().device = {800, 600, 32, 0};
  Held display(GetDisplay());
  EXPECT_EQ(ModeOf(display), (Mode{800, 600, 32, 60}));
}

TEST_F(DisplayModes, UpdateRereadsTheDeviceUntilAModeIsSet) {
  Held display(GetDisplay());
  EXPECT_EQ(ModeOf(display), (Mode{1024, 768, 32, 60}));
  Fake().device = {640, 480, 8, 0};  // changed elsewhere
  EXPECT_EQ(Integer(display, "Width"), 1024) << "properties change only on Update";
  host::Call(display, "Update");
  EXPECT_EQ(ModeOf(display), (Mode{640, 480, 8, 60}));
}

// The selection methods on a table of several orders; the rules themselves are tested natively.
TEST_F(DisplayModes, SelectionsGiveTheChosenRecordWithItsIndex) {
  Fake().modes = {{640, 480, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 75},
                  {800, 600, 32, 70}, {800, 600, 16, 85}, {1280, 600, 32, 60}, {1024, 768, 8, 60}};
  Held display(GetDisplay());
  struct Case {
    const char* declaration;
    std::vector<host::Arg> args;
    int index;  // -1: nil
  };
  const std::vector<Case> cases = {
      {kBest, {700, 500, 32, false}, 3},            // smaller fitting size, then the fastest
      {kBest, {700, 500, 16, false}, 5},            // the only 16-bit fit
      {kBest, {700, 500, 8, false}, 7},
      {kBest, {2000, 500, 32, false}, -1},          // nothing fits
      {kBest, {700, 500, 4, false}, -1},            // no depth matches
      {kBest, {-1, 500, 32, false}, -1},            // -1 compares as the largest width
      {kBest, {65536 + 700, 500, 32, false}, 3},    // sizes are narrowed to 16 bits
      {kBest, {700, 500, 32, true}, -1},            // no mode is safe
      {kBestAnyDepth, {700, 500, false}, 3},        // 32 bits before 16 at any rate
      {kBestAnyDepth, {700, 500, true}, -1},
      {kLargest, {32, false}, 1},                   // 1280x600 is not larger in both dimensions
      {kLargest, {16, false}, 5},
      {kLargest, {32, true}, -1},
      {kLargestAnyDepth, {false}, 1},               // 32 bits before 8 at 1024x768
      {kLargestAnyDepth, {true}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declaration) + " case " + std::to_string(&c - &cases[0]));
    Held r(host::Call(display, c.declaration, c.args).object());
    if (c.index < 0) {
      EXPECT_EQ(r.get(), nullptr);
      continue;
    }
    ASSERT_NE(r.get(), nullptr);
    EXPECT_EQ(ModeOf(r), Fake().modes[c.index]);
    EXPECT_EQ(Integer(r, "ResolutionNum"), c.index);
  }
}

using DisplayLifetime = FakeDisplayTest;

TEST_F(DisplayLifetime, AResolutionKeepsItsDisplayAlive) {
  REALobject display = GetDisplay();
  int instances = host::LiveCounts().live[host::kInstance];
  int enumerations = Fake().enumerations;
  REALobject resolution = host::Call(display, kGetResolution, {1}).object();
  REALobject current = host::Call(display, kCurrent).object();
  EXPECT_EQ(host::RefCount(display), 3) << "each resolution holds the display";
  host::Release(display);
  EXPECT_EQ(host::LiveCounts().live[host::kInstance], instances + 2) << "the display still lives";
  // The program gets the same display back while a resolution holds it.
  Held again(GetDisplay());
  EXPECT_EQ(again.get(), display);
  EXPECT_EQ(Fake().enumerations, enumerations) << "no new table";
  host::Release(again.object);
  again.object = nullptr;
  EXPECT_EQ(ModeOf(resolution), Fake().modes[1]);
  EXPECT_TRUE(host::Call(current, "Switch As Boolean").boolean()) << "a resolution's display works on";
  host::Release(current);
  host::Release(resolution);
  EXPECT_EQ(host::LiveCounts().live[host::kInstance], instances - 1) << "the last reference freed the display";
}

TEST_F(DisplayLifetime, ADisplayIsRebuiltAfterItsLastReferenceWent) {
  {
    Held display(GetDisplay());
    EXPECT_EQ(host::Call(display, kCount, {false}).integer(), 7);
  }
  Fake().modes.push_back({1600, 1200, 32, 60});
  Fake().ramp[5] = 4242;
  Held display(GetDisplay());
  EXPECT_EQ(host::Call(display, kCount, {false}).integer(), 8) << "a fresh table";
  host::Call(display, "FadeGamma(intensity As Integer, col As Color)", {1000, 0});
  ASSERT_FALSE(Fake().written.empty());
  EXPECT_EQ(Fake().written.back()[5], 4242) << "a freshly captured native gamma";
}

// Memory that cannot be had: no display, or a display without modes, never half of one.
TEST_F(DisplayLifetime, AllocationFailures) {
  int instances = host::LiveCounts().live[host::kInstance];
  Fake().mallocsBeforeFailure = 0;
  EXPECT_EQ(GetDisplay(), nullptr) << "no native display object";
  EXPECT_EQ(host::LiveCounts().live[host::kInstance], instances);
  Fake().mallocsBeforeFailure = -1;

  Fake().callocsBeforeFailure = 0;
  Held display(GetDisplay());
  Fake().callocsBeforeFailure = -1;
  ASSERT_NE(display.get(), nullptr) << "the slot was left empty by the failure before";
  EXPECT_EQ(host::Call(display, kCount, {false}).integer(), 0) << "no mode table";
  EXPECT_EQ(ModeOf(display), kNone);
  EXPECT_EQ(host::Call(display, kGetResolution, {0}).object(), nullptr);
  EXPECT_EQ(host::Call(display, kLargestAnyDepth, {false}).object(), nullptr);
  Held current(host::Call(display, kCurrent).object());
  ASSERT_NE(current.get(), nullptr);
  EXPECT_EQ(ModeOf(current), kNone);

  Fake().mallocsBeforeFailure = 0;
  EXPECT_EQ(host::Call(display, kCurrent).object(), nullptr) << "no native resolution object";
  Fake().mallocsBeforeFailure = -1;
  EXPECT_EQ(host::RefCount(display), 2) << "only the resolution that was made holds the display";
}

}  // namespace
