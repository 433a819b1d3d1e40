// TimeZoneYVK with GetTimeZoneInformation replaced by zones of known biases.
#include "platform_fixture.h"

namespace {

// Drives TimeZoneYVK with made-up system answers and compares its properties with figures worked
// out by hand. A test sets gZone and gZoneResult, and StandInZone, patched in by SetUp, hands both
// to the plug-in. The globals must be set before NewInstance, because an instance keeps the values
// it read then. The class record test needs no zone.
TIME_ZONE_INFORMATION gZone;
DWORD gZoneResult = TIME_ZONE_ID_UNKNOWN;
// Fills the structure whatever the result is, so the failed-call case still delivers its Bias of
// -120, which has to come out as 7200 seconds.
DWORD WINAPI StandInZone(LPTIME_ZONE_INFORMATION zone) {
  *zone = gZone;
  return gZoneResult;
}

class TimeZone : public MainPluginTest {
 protected:
  void SetUp() override {
    MainPluginTest::SetUp();
    ASSERT_TRUE(patches_.Add("kernel32.dll", "GetTimeZoneInformation", &StandInZone));
  }
  void TearDown() override {
    // Takes the patch out before the base fixture's teardown, the reverse of SetUp.
    patches_.Clear();
    MainPluginTest::TearDown();
  }
  ImportPatches patches_;
};

TEST_F(TimeZone, DeltasArePositiveEastOfGmtWithTheBiasOfTheCurrentPeriod) {
  // Windows biases are the minutes to add to local time to reach UTC, so the delta is -(Bias + the
  // period's bias) * 60: 300 and -60 give -14400 seconds. Hours and minutes truncate toward zero
  // and both keep the sign, so -12600 becomes -3 and -30.
  struct Case {
    const char* zone;
    LONG bias, standardBias, daylightBias;
    DWORD result;
    int totalSeconds, hours, minutes;
  } cases[] = {
      {"one hour east, standard time", -60, 0, -60, TIME_ZONE_ID_STANDARD, 3600, 1, 0},
      {"five hours west, daylight time", 300, 0, -60, TIME_ZONE_ID_DAYLIGHT, -14400, -4, 0},
      {"five and a half hours east", -330, 0, 0, TIME_ZONE_ID_STANDARD, 19800, 5, 30},
      {"three and a half hours west", 210, 0, 0, TIME_ZONE_ID_STANDARD, -12600, -3, -30},
      {"standard bias counts in standard time", -60, -30, -60, TIME_ZONE_ID_STANDARD, 5400, 1, 30},
      {"no daylight information: Bias alone", 300, 15, -60, TIME_ZONE_ID_UNKNOWN, -18000, -5, 0},
      {"a failed call: Bias alone", -120, 15, -60, TIME_ZONE_ID_INVALID, 7200, 2, 0},
      {"forty-five minutes west", 45, 0, 0, TIME_ZONE_ID_STANDARD, -2700, 0, -45},
  };
  for (const Case& c : cases) {
    gZone = TIME_ZONE_INFORMATION();
    gZone.Bias = c.bias;
    gZone.StandardBias = c.standardBias;
    gZone.DaylightBias = c.daylightBias;
    gZoneResult = c.result;
    Held zone(host::NewInstance("TimeZoneYVK"));
    ASSERT_NE(zone.get(), nullptr);
    EXPECT_EQ(host::Get(zone, "GmtDeltaTotalseconds").integer(), c.totalSeconds) << c.zone;
    EXPECT_EQ(host::Get(zone, "GmtDeltaHours").integer(), c.hours) << c.zone;
    EXPECT_EQ(host::Get(zone, "GmtDeltaMinutes").integer(), c.minutes) << c.zone;
    EXPECT_EQ(host::Get(zone, "GmtDeltaSeconds").integer(), 0) << c.zone;
    EXPECT_EQ(host::Get(zone, "Latitude").dbl, 0.0) << c.zone;
    EXPECT_EQ(host::Get(zone, "Longitude").dbl, 0.0) << c.zone;
  }
}

TEST_F(TimeZone, ValuesAreReadOnceWhenTheInstanceIsMade) {
  gZone = TIME_ZONE_INFORMATION();
  gZone.Bias = -60;
  gZoneResult = TIME_ZONE_ID_STANDARD;
  Held zone(host::NewInstance("TimeZoneYVK"));
  // Has to follow the first NewInstance: 180 may show only in the second instance, as -(180 * 60)
  // = -10800.
  gZone.Bias = 180;
  EXPECT_EQ(host::Get(zone, "GmtDeltaTotalseconds").integer(), 3600);
  Held later(host::NewInstance("TimeZoneYVK"));
  EXPECT_EQ(host::Get(later, "GmtDeltaTotalseconds").integer(), -10800);
}

// Six read-only properties over the 32-byte instance data, the two doubles through getters.
TEST_F(TimeZone, ClassRecord) {
  // Four 4-byte integers fill offsets 0 to 15, which leaves 16 of the 32 bytes for two 8-byte
  // doubles.
  const std::vector<std::string> expected = {
      "data 32 constructor",
      "GmtDeltaTotalseconds as Integer get standard set none at 0",
      "GmtDeltaSeconds as Integer get standard set none at 4",
      "GmtDeltaMinutes as Integer get standard set none at 8",
      "GmtDeltaHours as Integer get standard set none at 12",
      "Latitude as Double get function set none",
      "Longitude as Double get function set none",
  };
  EXPECT_EQ(ClassRows("TimeZoneYVK"), expected);
}

}  // namespace
