// YVKResPlugin on Wine's own display driver, with nothing substituted: the modes enumerate and the
// current mode is among them.
#include <gtest/gtest.h>

#include "display/display_test.h"

namespace {

using WineDriver = DisplayTest;

// Results depend on the machine's screen, so the test compares the plug-in's answers with the
// system's and with each other instead of with fixed modes.
TEST_F(WineDriver, ModesEnumerateAndTheCurrentModeIsAmongThem) {
  Held display(GetDisplay());
  ASSERT_NE(display.get(), nullptr);
  int count = host::Call(display, "ResolutionCount(safe As Boolean) As Integer", {false}).integer();
  ASSERT_GT(count, 0);
  Held current(host::Call(display, "GetCurrentResolution As ResolutionYVK").object());
  ASSERT_NE(current.get(), nullptr);
  Mode mode = ModeOf(current);
  // SM_CXSCREEN and SM_CYSCREEN give the primary screen's size in pixels, a source independent of
  // the plug-in.
  EXPECT_EQ(static_cast<int>(mode.width), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(static_cast<int>(mode.height), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(ModeOf(display), mode);
  bool found = false;
  // Valid numbers run from 0 to count - 1; the search stops at the first equal mode.
  for (int i = 0; i < count && !found; ++i) {
    Held r(host::Call(display, "GetResolution(num As Integer) As ResolutionYVK", {i}).object());
    ASSERT_NE(r.get(), nullptr);
    found = ModeOf(r) == mode;
  }
  EXPECT_TRUE(found) << ToString(mode);
  Held largest(host::Call(display, "GetLargestResolution(safe As Boolean) As ResolutionYVK", {false}).object());
  EXPECT_NE(largest.get(), nullptr);
}

}  // namespace
