// Delays on a stand-in clock (GetTickCount and Sleep replaced), the cursor counter, the system font and
// the double-click interval on Wine's own values, and the methods that do nothing here.
#include <cmath>
#include <cstring>
#include <string>

#include "platform_fixture.h"
#include "support/quicktime.h"

namespace {

// A clock that moves only when the plug-in sleeps, or by a fixed step at every reading.
struct StandInClock {
  DWORD now = 0, step = 0;
  int reads = 0, sleeps = 0;
  bool wrongSleep = false;
} gClock;

DWORD WINAPI StandInTickCount() {
  ++gClock.reads;
  DWORD t = gClock.now;
  gClock.now += gClock.step;
  return t;
}

void WINAPI StandInSleep(DWORD milliseconds) {
  if (milliseconds != 50) gClock.wrongSleep = true;
  ++gClock.sleeps;
  gClock.now += milliseconds;
}

int QuickTimeIdleCalls() {
  HMODULE qt = GetModuleHandleA("QuickTime.qts");
  auto f = qt ? reinterpret_cast<int(__cdecl*)()>(reinterpret_cast<void*>(GetProcAddress(qt, "StandInIdleCalls")))
              : nullptr;
  return f ? f() : 0;
}

class Delay : public MainPluginTest {
 protected:
  void SetUp() override {
    MainPluginTest::SetUp();
    ASSERT_TRUE(InstallQuickTime());
    ASSERT_TRUE(patches_.Add("kernel32.dll", "GetTickCount", &StandInTickCount));
    ASSERT_TRUE(patches_.Add("kernel32.dll", "Sleep", &StandInSleep));
  }
  void TearDown() override {
    patches_.Clear();
    host::SetYieldHook(nullptr);
    RemoveQuickTime();
    MainPluginTest::TearDown();
  }
  ImportPatches patches_;
};

const char* const kDelay = "DelayYVK(time as double)";
const char* const kDelayMode = "DelayYVK(time as double, mode as integer)";

// Each pass sleeps 50 ms, yields to the host, then lets QuickTime idle; a mode bit switches one off.
TEST_F(Delay, PassesRunUntilTheTimeHasPassed) {
  struct Case {
    double time;
    int mode;
    DWORD start, step;
    int passes, sleeps, yields, idles;
  } cases[] = {
      {0.2, 0, 1000, 0, 4, 4, 4, 4},
      {0.2, 2, 1000, 0, 4, 4, 0, 4},      // no yields
      {0.2, 8, 1000, 0, 4, 4, 4, 0},      // no QuickTime idle
      {0.2, 0x40, 1000, 10, 19, 0, 19, 19},  // no sleep: the clock moves by itself
      {0.2, 74, 1000, 10, 19, 0, 0, 0},   // all three off: a busy wait on the clock
      {0.2, ~0x4A, 1000, 0, 4, 4, 4, 4},  // other bits do nothing
      {0.12, 0, 1000, 0, 3, 3, 3, 3},     // ends at the first check at or after the deadline
      {0.0499, 0, 1000, 0, 1, 1, 1, 1},  // 49 ms after truncation
      // Across the 32-bit wrap of the tick count the wait lasts as long as anywhere else.
      {0.2, 0, 0xFFFFFF9C, 0, 4, 4, 4, 4},
      {1.0, 74, 0xFFFFFE00, 25, 39, 0, 0, 0},
      // No time: at once.
      {0.0, 0, 1000, 0, 0, 0, 0, 0},
      {-1.0, 0, 1000, 0, 0, 0, 0, 0},
      {std::nan(""), 0, 1000, 0, 0, 0, 0, 0},
      {0.0004, 0, 1000, 0, 0, 0, 0, 0},  // under a millisecond
  };
  for (const Case& c : cases) {
    gClock = StandInClock();
    gClock.now = c.start;
    gClock.step = c.step;
    int yields = host::YieldCount(), idles = QuickTimeIdleCalls();
    int passesSeen = 0;
    // The host runs at every yield; count passes by the clock readings of the loop.
    host::CallGlobal(kDelayMode, {c.time, c.mode});
    if (gClock.reads) passesSeen = gClock.reads - 2;  // the start and the final check
    EXPECT_EQ(passesSeen, c.passes) << c.time << " mode " << c.mode;
    EXPECT_EQ(gClock.sleeps, c.sleeps) << c.time << " mode " << c.mode;
    EXPECT_EQ(host::YieldCount() - yields, c.yields) << c.time << " mode " << c.mode;
    EXPECT_EQ(QuickTimeIdleCalls() - idles, c.idles) << c.time << " mode " << c.mode;
    EXPECT_FALSE(gClock.wrongSleep);
  }
}

TEST_F(Delay, TheOneArgumentFormIsMode0AndTheHostRunsInBetween) {
  gClock = StandInClock();
  gClock.now = 5000;
  int seenAt = 0;
  DWORD lastSeen = 0;
  host::SetYieldHook([&] {
    ++seenAt;
    lastSeen = gClock.now;
  });
  host::CallGlobal(kDelay, {0.15});
  EXPECT_EQ(gClock.sleeps, 3);
  EXPECT_EQ(seenAt, 3);
  EXPECT_EQ(lastSeen, 5150u) << "each yield follows its pass's sleep";
}

// Without QuickTime the loop still sleeps and yields.
TEST_F(Delay, WithoutQuickTimeTheOtherActivitiesGoOn) {
  RemoveQuickTime();
  patches_.Clear();
  ASSERT_TRUE(host::Load(kMainPlugin));
  ASSERT_TRUE(patches_.Add("kernel32.dll", "GetTickCount", &StandInTickCount));
  ASSERT_TRUE(patches_.Add("kernel32.dll", "Sleep", &StandInSleep));
  gClock = StandInClock();
  int yields = host::YieldCount();
  host::CallGlobal(kDelayMode, {0.1, 0});
  EXPECT_EQ(gClock.sleeps, 2);
  EXPECT_EQ(host::YieldCount() - yields, 2);
}

// A coarse clock for waits near 2^32 ms: the time passed is kept in 64 bits and read as its low 32 bits
// from an offset, and each reading moves it by a large step so that such a wait takes a few hundred
// passes. A wait that misses its end would run on forever; after far more readings than it needs the
// clock reads one tick short of 2^32 ms after the start, which ends a wait that measures the time
// since the start in 32 bits, and the test fails on the runaway instead of hanging.
struct CoarseClock {
  DWORD offset = 0;
  uint64_t passed = 0, step = 0;
  uint64_t firstRead = 0, lastRead = 0;
  int reads = 0, readLimit = 0;
  bool runaway = false;
} gCoarse;

DWORD WINAPI CoarseTickCount() {
  if (++gCoarse.reads > gCoarse.readLimit) {
    gCoarse.runaway = true;
    return static_cast<DWORD>(gCoarse.offset + gCoarse.firstRead - 1);
  }
  if (gCoarse.reads == 1) gCoarse.firstRead = gCoarse.passed;
  gCoarse.lastRead = gCoarse.passed;
  const DWORD now = static_cast<DWORD>(gCoarse.offset + gCoarse.passed);
  gCoarse.passed += gCoarse.step;
  return now;
}

void WINAPI CoarseSleep(DWORD milliseconds) { gCoarse.passed += milliseconds; }

// Waits near and at 2^32 ms end at the first reading at or past their end, also from a start just
// before the wrap of the tick count: the time from the first reading to the last is at least the
// duration and less than one pass more.
TEST_F(Delay, WaitsNearTheTickCountsSpanEndOnTime) {
  patches_.Clear();
  ASSERT_TRUE(patches_.Add("kernel32.dll", "GetTickCount", &CoarseTickCount));
  ASSERT_TRUE(patches_.Add("kernel32.dll", "Sleep", &CoarseSleep));
  struct Case {
    double time;
    int mode;
    DWORD offset;
    uint64_t step;      // ms the clock moves at each reading
    uint64_t duration;  // ms the wait lasts
  } cases[] = {
      {1e300, 0, 1000, 0x01000000, 0xFFFFFFFF},  // saturates to the largest duration
      {1e300, 74, 1000, 0x01000000, 0xFFFFFFFF},  // a busy wait: only the readings move the clock
      {4294967.295, 0, 1000, 0x01000000, 0xFFFFFFFF},
      {4294967.29, 0, 1000, 0x01000000, 4294967290},
      {4294967.29, 0, 1000, 0x00FFFFF1, 4294967290},  // a step that does not divide the span
      {4294867.296, 0, 1000, 0x01000000, 4294867296},  // a pass short of 2^32 ms
      // From just before the wrap.
      {1e300, 0, 0xFFFFFF00, 0x01000000, 0xFFFFFFFF},
      {4294967.29, 0, 0xFFFFFFF0, 0x00FFFFF1, 4294967290},
      {4294967.0, 74, 0xFFFFFFFF, 0x00800003, 4294967000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " mode " << c.mode << " from " << c.offset);
    gCoarse = CoarseClock();
    gCoarse.offset = c.offset;
    gCoarse.step = c.step;
    gCoarse.readLimit = static_cast<int>(4 * (c.duration / c.step) + 10);
    const uint64_t pass = c.step + ((c.mode & 0x40) ? 0 : 50);
    host::CallGlobal(kDelayMode, {c.time, c.mode});
    EXPECT_FALSE(gCoarse.runaway) << "the wait missed its end";
    const uint64_t waited = gCoarse.lastRead - gCoarse.firstRead;
    EXPECT_GE(waited, c.duration);
    EXPECT_LT(waited, c.duration + pass);
  }
}

class Misc : public MainPluginTest {
 protected:
  void TearDown() override {
    patches_.Clear();
    MainPluginTest::TearDown();
  }
  ImportPatches patches_;
};

// ShowCursor keeps a counter: each HideCursorYVK lowers it by one, each ShowCursorYVK raises it.
TEST_F(Misc, CursorCallsMoveTheDisplayCounter) {
  int before = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  host::CallGlobal("HideCursorYVK");
  host::CallGlobal("HideCursorYVK");
  int hidden = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  EXPECT_EQ(hidden, before - 2);
  host::CallGlobal("ShowCursorYVK");
  host::CallGlobal("ShowCursorYVK");
  host::CallGlobal("ObscureCursorYVK");
  host::CallGlobal("FlashMenuBarYVK");
  int shown = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  EXPECT_EQ(shown, before);
}

TEST_F(Misc, SystemFontIsTheStockFontsFaceName) {
  LOGFONTA font = {};
  ASSERT_TRUE(GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font));
  ASSERT_NE(font.lfFaceName[0], 0);
  HeldString name(host::CallGlobal("SystemFontYVK as string").string());
  ASSERT_NE(name.get(), nullptr);
  EXPECT_EQ(host::Bytes(name.get()), font.lfFaceName);
  EXPECT_EQ(host::Encoding(name.get()), 0u);
}

std::string gFaceName;
int WINAPI StandInGetObject(HANDLE, int size, LPVOID out) {
  if (size != 60) return 0;
  LOGFONTA font = {};
  memcpy(font.lfFaceName, gFaceName.data(), gFaceName.size() < 32 ? gFaceName.size() : 32);
  memcpy(out, &font, sizeof font);
  return gFaceName == "fail" ? 0 : sizeof font;
}

TEST_F(Misc, SystemFontNameEdges) {
  ASSERT_TRUE(patches_.Add("gdi32.dll", "GetObjectA", &StandInGetObject));
  struct Case {
    std::string face;
    bool nil;
    std::string expected;
  } cases[] = {
      {"", true, ""},
      {"fail", true, ""},
      {"Tahoma", false, "Tahoma"},
      {std::string(32, 'F'), false, std::string(32, 'F')},  // a full field without its NUL
  };
  for (const Case& c : cases) {
    gFaceName = c.face;
    HeldString name(host::CallGlobal("SystemFontYVK as string").string());
    EXPECT_EQ(name.get() == nullptr, c.nil) << c.face;
    if (name.get()) EXPECT_EQ(host::Bytes(name.get()), c.expected);
  }
}

UINT gDoubleClick = 0;
UINT WINAPI StandInDoubleClickTime() { return gDoubleClick; }

TEST_F(Misc, DoubleClickIntervalIsInTicks) {
  EXPECT_EQ(host::CallGlobal("GetDoubleClickIntervalYVK as integer").integer(),
            static_cast<int>(GetDoubleClickTime() * 60 / 1000));
  ASSERT_TRUE(patches_.Add("user32.dll", "GetDoubleClickTime", &StandInDoubleClickTime));
  struct Case {
    UINT milliseconds;
    int ticks;
  } cases[] = {{500, 30}, {0, 0}, {16, 0}, {17, 1}, {5000, 300}};
  for (const Case& c : cases) {
    gDoubleClick = c.milliseconds;
    EXPECT_EQ(host::CallGlobal("GetDoubleClickIntervalYVK as integer").integer(), c.ticks) << c.milliseconds;
  }
}

}  // namespace
