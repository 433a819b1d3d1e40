/*
 * Describes a tinting class to the host and does its work. The property table reaches the pictures
 * and integers in SepiaData by field offset and the doubles through template accessors. A run
 * reads whatever the fields hold at that moment, leaves the rectangle to FilterRectangle and the
 * pixels to SepiaRows, and keeps the new picture in DestinationPicture until a later run replaces
 * it or the instance is closed.
 */
#include "sepia.h"

#include <stddef.h>

#include "../frame/entry.h"
#include "kernels/sepia.h"
#include "pixels.h"

namespace {
SepiaData* DataOf(REALobject instance) { return InstanceData<SepiaData>(gPictureSepiaClass, instance); }

// Double properties have their own getter and setter on the field.
template <double SepiaData::*Field>
double GetFactor(REALobject instance, uint32_t) {
  return DataOf(instance)->*Field;
}
template <double SepiaData::*Field>
void SetFactor(REALobject instance, uint32_t, double value) {
  DataOf(instance)->*Field = value;
}

#define SEPIA_INTEGER(name) \
  {0, #name, "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(SepiaData, name), {}}
// The offset is 0 because the template argument already fixes the field for both accessors.
#define SEPIA_DOUBLE(name)                                                                                \
  {0, #name, "Double", kRecordFlags, FN(GetFactor<&SepiaData::name>), FN(SetFactor<&SepiaData::name>), 0, \
   {}}

PropertyEntry gProperties[] = {
    {0, "SourcePicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(SepiaData, SourcePicture), {}},
    {0, "DestinationPicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(SepiaData, DestinationPicture), {}},
    SEPIA_INTEGER(MaxX),
    SEPIA_INTEGER(MinX),
    SEPIA_INTEGER(MaxY),
    SEPIA_INTEGER(MinY),
    SEPIA_INTEGER(SepiaRed),
    SEPIA_INTEGER(SepiaGreen),
    SEPIA_INTEGER(SepiaBlue),
    SEPIA_DOUBLE(FactorRed),
    SEPIA_DOUBLE(FactorBlue),
    SEPIA_DOUBLE(FactorGreen),
};
#undef SEPIA_INTEGER
#undef SEPIA_DOUBLE

MethodEntry gMethods[] = {
    {FN(SepiaClose), 0, "Close", kRecordFlags},
    {FN(SepiaRun), 0, "Run as boolean", kRecordFlags},
};
}  // namespace

ClassDefinition gPictureSepiaClass =
    MakeClass("PictureSepiaYVK", 0, sizeof(SepiaData), FN(SepiaConstructor), FN(SepiaClose), gProperties,
              sizeof gProperties / sizeof gProperties[0], gMethods, sizeof gMethods / sizeof gMethods[0]);

// The luma weights of ITU-R BT.601.
void SepiaConstructor(REALobject instance) {
  SepiaData* data = DataOf(instance);
  // The three weights add up to 1, so a grey pixel of 100, 100, 100 weighs 100 before the offsets
  // are added.
  data->FactorRed = 0.299;
  data->FactorGreen = 0.587;
  data->FactorBlue = 0.114;
}

// Serves both as "Close" and as the destructor, so it can run twice on one instance and
// ReleasePictureField has to cope with a field it has already released.
void SepiaClose(REALobject instance) {
  SepiaData* data = DataOf(instance);
  ReleasePictureField(data->SourcePicture);
  ReleasePictureField(data->DestinationPicture);
}

BooleanResult SepiaRun(REALobject instance) {
  SepiaData* data = DataOf(instance);
  // The values are positional: three weights, then three offsets, both in the order red, green,
  // blue.
  const SepiaSettings settings = {SepiaWeight(data->FactorRed), SepiaWeight(data->FactorGreen),
                                  SepiaWeight(data->FactorBlue), data->SepiaRed, data->SepiaGreen,
                                  data->SepiaBlue};
  REALpicture result;
  const bool made = FilterRectangle(
      *data,
      [&settings](const PixelRows& source, const PixelRect& rect, const PixelRows& target) {
        SepiaRows(source, settings, rect, target);
      },
      &result);
  // The earlier result stays when no new one is made.
  if (made) ReplacePictureField(data->DestinationPicture, result);
  return made;
}
