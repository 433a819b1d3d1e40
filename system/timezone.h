// The class TimeZoneYVK: the offset of local time from GMT when the instance is made, daylight saving
// time included. The values are read once, in the constructor; the class has no methods.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

extern ClassDefinition gTimeZoneClass;

// The 32-byte instance data; the deltas are positive east of GMT.
struct TimeZoneData {
  int32_t GmtDeltaTotalseconds;
  int32_t GmtDeltaSeconds;
  int32_t GmtDeltaMinutes;  // carries the sign of the whole offset
  int32_t GmtDeltaHours;
  double Latitude;          // always 0.0
  double Longitude;         // always 0.0
};

// There is no destructor: nothing is held.
void TimeZoneConstructor(REALobject instance);
// Getters of the two Double properties.
double TimeZoneLatitude(REALobject instance, uint32_t param);
double TimeZoneLongitude(REALobject instance, uint32_t param);
