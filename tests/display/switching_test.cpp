// Switching the display: SwitchTo with its test call and fallback ladder, and Switch of a resolution,
// on the fake display system (which takes the fields a successful change names).
#include <gtest/gtest.h>

#include "display/display_test.h"

namespace {

const char* const kSwitchTo = "SwitchTo(width As Integer, height As Integer, depth As Integer, safe As Boolean) As "
                              "Boolean";
const char* const kCurrent = "GetCurrentResolution As ResolutionYVK";
const char* const kGetResolution = "GetResolution(num As Integer) As ResolutionYVK";
const char* const kSwitch = "Switch As Boolean";

const LONG kFail = DISP_CHANGE_FAILED;
const DWORD kEnumerated = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS;
const DWORD kAll = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
const DWORD kSizeAndDepth = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
const DWORD kDepth = DM_BITSPERPEL;
const DWORD kSize = DM_PELSWIDTH | DM_PELSHEIGHT;
const DWORD kNoRecord = 0xFFFFFFFF;  // a call with no record, back to the stored mode

const Mode kStored = {1024, 768, 32, 60};  // the device's mode from the fixture's table

// The calls made, as the fields of each record (kNoRecord for none) with the test flag marked.
std::vector<std::string> Calls() {
  std::vector<std::string> calls;
  for (const Change& c : Fake().changes)
    calls.push_back((c.record ? std::to_string(c.fields) : "none") + (c.flags == CDS_TEST ? " test" : ""));
  return calls;
}

std::vector<std::string> Expected(const std::vector<DWORD>& fields, bool tested) {
  std::vector<std::string> calls;
  for (size_t i = 0; i < fields.size(); ++i)
    calls.push_back((fields[i] == kNoRecord ? "none" : std::to_string(fields[i])) + (tested && i == 0 ? " test" : ""));
  return calls;
}

// Every record the plug-in handed over carries the mode's own values in the 148-byte form, with no
// driver data after it (whatever size the system reported when it enumerated the mode).
void ExpectRequestsFor(const Mode& mode) {
  for (const Change& c : Fake().changes) {
    if (!c.record) continue;
    EXPECT_EQ(c.mode, mode);
    EXPECT_EQ(c.size, 148u);
    EXPECT_EQ(c.driverExtra, 0u);
  }
}

using SwitchTo = FakeDisplayTest;

TEST_F(SwitchTo, RungsOfTheLadder) {
  const Mode chosen = {800, 600, 32, 75};  // the best 32-bit mode for 800 x 600
  struct Case {
    const char* what;
    std::vector<LONG> answers;
    std::vector<DWORD> fields;  // of the calls after the test call
    bool result;
  };
  const std::vector<Case> cases = {
      {"applied at once", {0, 0}, {kEnumerated}, true},
      {"rung 1: size, depth and rate", {0, kFail, 0}, {kEnumerated, kAll}, true},
      {"rung 2 fails: the ladder ends", {0, kFail, kFail, kFail}, {kEnumerated, kAll, kDepth}, false},
      {"rung 3: depth, then size", {0, kFail, kFail, 0, 0}, {kEnumerated, kAll, kDepth, kSize}, true},
      {"rung 4 fails too", {0, kFail, kFail, 0, kFail, kFail}, {kEnumerated, kAll, kDepth, kSize, kNoRecord}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake().changes.clear();
    Fake().device = kStored;
    Fake().answers = c.answers;
    Held display(GetDisplay());
    EXPECT_EQ(host::Call(display, kSwitchTo, {800, 600, 32, false}).boolean(), c.result);
    std::vector<DWORD> fields = c.fields;
    fields.insert(fields.begin(), kEnumerated);
    EXPECT_EQ(Calls(), Expected(fields, true));
    ExpectRequestsFor(chosen);
    Held current(host::Call(display, kCurrent).object());
    if (c.result) {
      EXPECT_EQ(ModeOf(display), chosen);
      EXPECT_EQ(ModeOf(current), chosen);
      EXPECT_EQ(Integer(current, "ResolutionNum"), 2);
    } else {
      EXPECT_EQ(Integer(current, "ResolutionNum"), -1) << "the current mode still comes from the device";
    }
  }
}

TEST_F(SwitchTo, ARateOfZeroLeavesTheRateOut) {
  Fake().modes[2].hz = 0;
  Fake().modes[3].hz = 0;
  Fake().answers = {0, kFail, 0};
  Held display(GetDisplay());
  EXPECT_TRUE(host::Call(display, kSwitchTo, {800, 600, 32, false}).boolean());
  EXPECT_EQ(Calls(), Expected({kEnumerated, kEnumerated, kSizeAndDepth}, true));
}

TEST_F(SwitchTo, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    std::vector<host::Arg> args;
    std::vector<LONG> answers;
    size_t calls;
  };
  const std::vector<Case> cases = {
      {"the test call fails", {800, 600, 32, false}, {DISP_CHANGE_BADMODE}, 1},
      {"no mode fits", {2000, 2000, 32, false}, {}, 0},
      {"no mode matches the depth", {800, 600, 4, false}, {}, 0},
      {"no mode is safe", {800, 600, 32, true}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake().changes.clear();
    Fake().answers = c.answers;
    Held display(GetDisplay());
    EXPECT_FALSE(host::Call(display, kSwitchTo, c.args).boolean());
    EXPECT_EQ(Fake().changes.size(), c.calls);
    EXPECT_EQ(Fake().device, kStored);
    EXPECT_EQ(ModeOf(display), kStored);
  }
}

TEST_F(SwitchTo, TheSetModeIsReportedFromThenOn) {
  Held display(GetDisplay());
  ASSERT_TRUE(host::Call(display, kSwitchTo, {700, 500, 32, false}).boolean());
  EXPECT_EQ(ModeOf(display), (Mode{800, 600, 32, 75}));
  Fake().device = {640, 480, 8, 0};  // changed elsewhere: no longer looked at
  host::Call(display, "Update");
  EXPECT_EQ(ModeOf(display), (Mode{800, 600, 32, 75}));
}

// The last rung puts the display back to its stored mode: that is no success, and the display
// reports the mode it then runs rather than the one asked for.
TEST_F(SwitchTo, BackToTheStoredModeIsAFailure) {
  Held display(GetDisplay());
  ASSERT_TRUE(host::Call(display, kSwitchTo, {640, 480, 32, false}).boolean());
  EXPECT_EQ(ModeOf(display), (Mode{640, 480, 32, 60}));
  Fake().changes.clear();
  Fake().answers = {0, kFail, kFail, 0, kFail, 0};
  EXPECT_FALSE(host::Call(display, kSwitchTo, {800, 600, 32, false}).boolean());
  EXPECT_EQ(Calls(), Expected({kEnumerated, kEnumerated, kAll, kDepth, kSize, kNoRecord}, true));
  EXPECT_EQ(Fake().device, kStored);
  EXPECT_EQ(ModeOf(display), kStored);
  Held current(host::Call(display, kCurrent).object());
  EXPECT_EQ(Integer(current, "ResolutionNum"), -1);
}

using ResolutionSwitch = FakeDisplayTest;

TEST_F(ResolutionSwitch, ToItsModeWithoutATestCall) {
  Held display(GetDisplay());
  Held r(host::Call(display, kGetResolution, {1}).object());  // 640 x 480 x 32
  EXPECT_TRUE(host::Call(r, kSwitch).boolean());
  EXPECT_EQ(Calls(), Expected({kEnumerated}, false));
  EXPECT_EQ(ModeOf(display), (Mode{640, 480, 32, 60}));
  Held current(host::Call(display, kCurrent).object());
  EXPECT_EQ(ModeOf(current), (Mode{640, 480, 32, 60}));
  EXPECT_EQ(Integer(current, "ResolutionNum"), 1);
}

TEST_F(ResolutionSwitch, TheLadderLeavesTheResolutionAsItWas) {
  const Mode mode = {800, 600, 32, 60};
  struct Case {
    std::vector<LONG> answers;
    std::vector<DWORD> fields;
    bool result;
  };
  const std::vector<Case> cases = {
      {{kFail, kFail, 0, 0}, {kEnumerated, kAll, kDepth, kSize}, true},
      {{kFail, kFail, kFail}, {kEnumerated, kAll, kDepth}, false},
  };
  for (const Case& c : cases) {
    Fake().changes.clear();
    Fake().device = kStored;
    Fake().answers = c.answers;
    Held display(GetDisplay());
    Held r(host::Call(display, kGetResolution, {3}).object());
    EXPECT_EQ(host::Call(r, kSwitch).boolean(), c.result);
    EXPECT_EQ(Calls(), Expected(c.fields, false));
    ExpectRequestsFor(mode);
    EXPECT_EQ(ModeOf(r), mode);
    EXPECT_EQ(ModeOf(display), c.result ? mode : Mode(kStored));
    // Switching again sends the resolution's own record, unchanged by the ladder.
    Fake().changes.clear();
    EXPECT_TRUE(host::Call(r, kSwitch).boolean());
    ASSERT_EQ(Fake().changes.size(), 1u);
    EXPECT_EQ(Fake().changes[0].fields, kEnumerated);
  }
}

TEST_F(ResolutionSwitch, TheDevicesModeReturnsToTheStoredMode) {
  Held display(GetDisplay());
  Held current(host::Call(display, kCurrent).object());
  // Before any switch: nothing to undo.
  EXPECT_TRUE(host::Call(current, kSwitch).boolean());
  EXPECT_TRUE(Fake().changes.empty());

  ASSERT_TRUE(host::Call(display, kSwitchTo, {640, 480, 8, false}).boolean());
  Fake().changes.clear();
  EXPECT_TRUE(host::Call(current, kSwitch).boolean());
  EXPECT_EQ(Calls(), Expected({kNoRecord}, false));
  EXPECT_EQ(ModeOf(display), kStored);
  Fake().device = {800, 600, 32, 0};  // the display follows the device again
  host::Call(display, "Update");
  EXPECT_EQ(ModeOf(display), (Mode{800, 600, 32, 60}));
  EXPECT_EQ(ModeOf(current), kStored) << "the resolution keeps the values it was made with";
}

// A refused return to the stored mode is reported, and the display keeps the mode it runs.
TEST_F(ResolutionSwitch, ARefusedReturnIsAFailure) {
  Held display(GetDisplay());
  Held current(host::Call(display, kCurrent).object());
  ASSERT_TRUE(host::Call(display, kSwitchTo, {640, 480, 8, false}).boolean());
  Fake().answers = {kFail};
  EXPECT_FALSE(host::Call(current, kSwitch).boolean());
  EXPECT_EQ(ModeOf(display), (Mode{640, 480, 8, 60}));
}

}  // namespace
