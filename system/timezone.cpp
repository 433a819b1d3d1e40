/*
 * Works out the offset of local time from GMT in the constructor, from the system's time zone
 * settings, and stores it as a total in seconds and split into hours and minutes.
 */
#include "timezone.h"

#include <stddef.h>
#include <windows.h>

static_assert(sizeof(TimeZoneData) == 32, "the 32-byte instance data");
static_assert(offsetof(TimeZoneData, Latitude) == 16 && offsetof(TimeZoneData, Longitude) == 24, "double fields");

namespace {
TimeZoneData* DataOf(REALobject instance) {
  return reinterpret_cast<TimeZoneData*>(reinterpret_cast<uint8_t*>(instance) + gTimeZoneClass.instanceDataOffset);
}

// The deltas of a bias in minutes (GMT minus local time), in 64 bits so that no system value overflows.
void SetGmtDeltas(int64_t biasMinutes, TimeZoneData* data) {
  int64_t minutes = -biasMinutes;
  int64_t hours = minutes / 60;  // truncates toward zero
  data->GmtDeltaTotalseconds = static_cast<int32_t>(minutes * 60);
  data->GmtDeltaHours = static_cast<int32_t>(hours);
  // The remainder keeps the sign: a bias of 210 gives -210 minutes, stored as -3 hours and -30
  // minutes.
  data->GmtDeltaMinutes = static_cast<int32_t>(minutes - 60 * hours);
  data->GmtDeltaSeconds = 0;
}
}  // namespace

void TimeZoneConstructor(REALobject instance) {
  TIME_ZONE_INFORMATION zone = {};
  DWORD result = GetTimeZoneInformation(&zone);
  TimeZoneData* data = DataOf(instance);
  data->Latitude = 0.0;
  data->Longitude = 0.0;
  int64_t bias = zone.Bias;
  // For any other result the zone's plain Bias stands alone. In daylight time, 300 and -60 give
  // 240, four hours behind GMT.
  if (result == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  if (result == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  SetGmtDeltas(bias, data);
}

double TimeZoneLatitude(REALobject instance, uint32_t) { return DataOf(instance)->Latitude; }
double TimeZoneLongitude(REALobject instance, uint32_t) { return DataOf(instance)->Longitude; }
