/*
 * Lets host code fill a colour table one value at a time, then run it over a picture. The
 * properties and the table live in one data block per instance, which the host's standard
 * accessors, the Table pair and the run all share. A run hands that block to FilterRectangle,
 * which calls back with the rows and rectangle to map and stores the new picture through the field
 * address it is given.
 */
#include "lut3d.h"

#include <stddef.h>

#include "../frame/entry.h"
#include "pixels.h"

namespace {
Lut3DData* DataOf(REALobject instance) { return InstanceData<Lut3DData>(gPictureLut3DClass, instance); }

bool IsPoint(int32_t i) { return i >= 0 && i < kLutPoints; }
// Each index is tested by itself because a bad one can still yield an element inside the table:
// (0, 18, 0, 0) and (1, 0, 0, 0) both work out to 972.
bool IsEntry(int32_t r, int32_t g, int32_t b, int32_t x) {
  return IsPoint(r) && IsPoint(g) && IsPoint(b) && x >= 0 && x < 3;
}

PropertyEntry gProperties[] = {
    {0, "SourcePicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(Lut3DData, SourcePicture), {}},
    {0, "DestinationPicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(Lut3DData, DestinationPicture), {}},
    {0, "MaxX", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Lut3DData, MaxX), {}},
    {0, "MinX", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Lut3DData, MinX), {}},
    {0, "MaxY", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Lut3DData, MaxY), {}},
    {0, "MinY", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Lut3DData, MinY), {}},
};

MethodEntry gMethods[] = {
    {FN(Lut3DClose), 0, "Close", kRecordFlags},
    {FN(Lut3DRun), 0, "Run as boolean", kRecordFlags},
    {FN(Lut3DTable), FN(Lut3DSetTable), "Table(r as integer, g as integer, b as integer, x as integer) as double",
     kRecordFlags},
};
}  // namespace

// No constructor: a zeroed table maps every colour to black.
ClassDefinition gPictureLut3DClass =
    MakeClass("PictureLut3DYVK", 0, sizeof(Lut3DData), 0, FN(Lut3DClose), gProperties,
              sizeof gProperties / sizeof gProperties[0], gMethods, sizeof gMethods / sizeof gMethods[0]);

// Reachable as a method and as the destructor, so one instance can pass through here twice.
void Lut3DClose(REALobject instance) {
  Lut3DData* data = DataOf(instance);
  ReleasePictureField(data->SourcePicture);
  ReleasePictureField(data->DestinationPicture);
}

BooleanResult Lut3DRun(REALobject instance) {
  Lut3DData* data = DataOf(instance);
  // Released first, so a run that fails leaves no result.
  ReleasePictureField(data->DestinationPicture);
  // The callback holds only the instance's data pointer, so it reads the table in place instead of
  // copying it for the run.
  return FilterRectangle(
      *data,
      [data](const PixelRows& source, const PixelRect& rect, const PixelRows& target) {
        Lut3DRows(source, data->table, rect, target);
      },
      &data->DestinationPicture);
}

double Lut3DTable(REALobject instance, int32_t r, int32_t g, int32_t b, int32_t x) {
  return IsEntry(r, g, b, x) ? DataOf(instance)->table[LutEntry(r, g, b, x)] : 0.0;
}

// A write outside the table is dropped silently, just as a read there gives 0.0.
void Lut3DSetTable(REALobject instance, int32_t r, int32_t g, int32_t b, int32_t x, double value) {
  if (IsEntry(r, g, b, x)) DataOf(instance)->table[LutEntry(r, g, b, x)] = value;
}
