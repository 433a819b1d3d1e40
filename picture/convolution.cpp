/*
 * Exposes a separable filter as a host class: the program sets a source picture, a tap count and
 * two kernels, then calls Run. Run checks the count, filters through a temporary buffer into a new
 * picture and stores that as the destination. All state lives in the instance data, which is
 * reached through the offset in the class record, so the class must be registered before any of
 * these functions is called.
 */
#include "convolution.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "../frame/entry.h"
#include "pixels.h"

namespace {
ConvolutionData* DataOf(REALobject instance) {
  return InstanceData<ConvolutionData>(gPictureConvolutionClass, instance);
}

// Indexes come straight from the program, so both kernels are guarded by this test: outside it a
// read gives 0.0 and an assignment is ignored.
bool IsTap(int32_t index) { return index >= 0 && index < kConvolutionTaps; }

PropertyEntry gProperties[] = {
    {0, "SourcePicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(ConvolutionData, SourcePicture), {}},
    {0, "DestinationPicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(ConvolutionData, DestinationPicture), {}},
    {0, "ValueCount", "Integer", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(ConvolutionData, ValueCount), {}},
};

// The second slot is the function called on assignment, which is how Ver and Hor are both read and
// written under one declaration.
MethodEntry gMethods[] = {
    {FN(ConvolutionClose), 0, "Close", kRecordFlags},
    {FN(ConvolutionRun), 0, "Run(channels as integer) as boolean", kRecordFlags},
    {FN(ConvolutionVer), FN(ConvolutionSetVer), "Ver(index as integer) as double", kRecordFlags},
    {FN(ConvolutionHor), FN(ConvolutionSetHor), "Hor(index as integer) as double", kRecordFlags},
};

// The intermediate buffer: width x height pixels, rows from the top, every byte zero; null when the size
// does not fit or the memory is not there.
uint32_t* NewBuffer(int32_t width, int32_t height) {
  // Multiplying in 64 bits keeps large sizes from wrapping: 40000 x 40000 needs 6.4 billion bytes
  // and is refused by the limit below.
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels * 4 > SIZE_MAX || pixels * 4 > 0x7FFFFFFFu) return 0;
  return static_cast<uint32_t*>(calloc(static_cast<size_t>(pixels), 4));
}
}  // namespace

ClassDefinition gPictureConvolutionClass =
    MakeClass("PictureConvolutionYVK", 0, sizeof(ConvolutionData), FN(ConvolutionConstructor),
              FN(ConvolutionClose), gProperties, sizeof gProperties / sizeof gProperties[0], gMethods,
              sizeof gMethods / sizeof gMethods[0]);

// Only the tap count gets a default; the program supplies the kernel values through Ver and Hor.
void ConvolutionConstructor(REALobject instance) { DataOf(instance)->ValueCount = 3; }

// As this is both a method and the destructor, it can run twice on one instance. The fields are
// cleared as they are released, so the second run finds nil and does nothing.
void ConvolutionClose(REALobject instance) {
  ConvolutionData* data = DataOf(instance);
  ReleasePictureField(data->SourcePicture);
  ReleasePictureField(data->DestinationPicture);
}

BooleanResult ConvolutionRun(REALobject instance, int32_t channels) {
  ConvolutionData* data = DataOf(instance);
  // ValueCount is a plain assignable property, so nothing limits it before this point and each Run
  // has to check it.
  const int32_t taps = data->ValueCount;
  // Fewer than 2 taps would reach one column and row past the picture; the kernels hold only 20.
  if (taps < kConvolutionMinTaps || taps > kConvolutionTaps) return 0;
  // The filter works on local copies of both whole kernels and uses the first taps entries of
  // each.
  double ver[kConvolutionTaps], hor[kConvolutionTaps];
  memcpy(ver, data->ver, sizeof ver);
  memcpy(hor, data->hor, sizeof hor);
  if (!data->SourcePicture) return 0;
  OpenSource source(data->SourcePicture);
  if (!source.ok()) return 0;
  const int32_t width = source.get().width, height = source.get().height;
  // Failures up to and including this step leave the previous DestinationPicture in place.
  NewTarget target(width, height);
  if (!target.ok()) return 0;
  uint32_t* buffer = NewBuffer(width, height);
  if (!buffer) {
    // The new, unwritten picture still becomes the result.
    ReplacePictureField(data->DestinationPicture, target.finish());
    return 0;
  }
  // The buffer holds its top row first, which is described by a negative row step: -400 for a
  // width of 100. The size limit in NewBuffer also keeps this product within 32 bits.
  const PixelRows rows = {reinterpret_cast<uint8_t*>(buffer), -width * 4, width, height};
  const uint32_t selected = static_cast<uint32_t>(channels);
  ConvolveRun(source.rows(), hor, ver, taps, selected, rows, target.rows());
  free(buffer);
  // The field takes over the reference that finish returns, and the previous result is released.
  ReplacePictureField(data->DestinationPicture, target.finish());
  return 1;
}

double ConvolutionVer(REALobject instance, int32_t index) {
  return IsTap(index) ? DataOf(instance)->ver[index] : 0.0;
}

void ConvolutionSetVer(REALobject instance, int32_t index, double value) {
  if (IsTap(index)) DataOf(instance)->ver[index] = value;
}

double ConvolutionHor(REALobject instance, int32_t index) {
  return IsTap(index) ? DataOf(instance)->hor[index] : 0.0;
}

void ConvolutionSetHor(REALobject instance, int32_t index, double value) {
  if (IsTap(index)) DataOf(instance)->hor[index] = value;
}
