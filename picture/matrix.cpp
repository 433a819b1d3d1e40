/*
 * Runs a 5 x 5 integer matrix over a picture, on all colour channels or on a chosen set. The
 * weights, bounds, displacement and scale are kept in the instance between runs; both public run
 * methods reduce to a channel mask and meet in one private Run. That function opens the source,
 * makes a target of the same size, copies the settings into the kernel's own structure and stores
 * the finished picture in the instance.
 */
#include "matrix.h"

#include <stddef.h>
#include <string.h>

#include "../frame/entry.h"
#include "kernels/matrix.h"
#include "pixels.h"

namespace {
PictureMatrixData* DataOf(REALobject instance) {
  return InstanceData<PictureMatrixData>(gPictureMatrixClass, instance);
}

// Both coordinates are checked before the index is formed, since (5, 0) would give element 5,
// which belongs to cell (0, 1).
bool IsCell(int32_t x, int32_t y) { return x >= 0 && x < 5 && y >= 0 && y < 5; }

// Builds a property that the host's standard accessor reads and writes directly at the field's
// offset. ScaleFactor has its own getter and setter instead, so its record carries offset 0.
#define FIELD(name, type) \
  {0, #name, type, kRecordFlags, StandardAccessor, StandardAccessor, offsetof(PictureMatrixData, name), {}}
PropertyEntry gProperties[] = {
    FIELD(SourcePicture, "Picture"),
    FIELD(DestinationPicture, "Picture"),
    FIELD(Displacement, "Integer"),
    {0, "ScaleFactor", "Double", kRecordFlags, FN(PictureMatrixScaleFactor), FN(PictureMatrixSetScaleFactor), 0, {}},
    FIELD(MaxX, "Integer"),
    FIELD(MinX, "Integer"),
    FIELD(MaxY, "Integer"),
    FIELD(MinY, "Integer"),
};
#undef FIELD

MethodEntry gMethods[] = {
    {FN(PictureMatrixClose), 0, "Close", kRecordFlags},
    {FN(PictureMatrixRun), 0, "Run as boolean", kRecordFlags},
    {FN(PictureMatrixRunRGB), 0, "RunRGB(red as boolean, green as boolean, blue as boolean) as boolean", kRecordFlags},
    {FN(PictureMatrixMatrix), FN(PictureMatrixSetMatrix), "Matrix(x as integer, y as integer) as integer",
     kRecordFlags},
};

// A run over the selected channels (at least one).
BooleanResult Run(REALobject instance, unsigned channels) {
  PictureMatrixData* data = DataOf(instance);
  // Released first, so a run that fails leaves no result.
  ReleasePictureField(data->DestinationPicture);
  // From here each early return leaves DestinationPicture empty, because the field is assigned
  // only after the filter has run.
  if (!data->SourcePicture) return 0;
  OpenSource source(data->SourcePicture);
  if (!source.ok()) return 0;
  // The target takes the full size of the source, whatever the bounds say; the bounds travel
  // separately in the settings.
  NewTarget target(source.get().width, source.get().height);
  if (!target.ok()) return 0;
  MatrixSettings settings;
  // The byte count comes from the kernel's array, so data->matrix must stay at least that large
  // and keep the same element type and order.
  memcpy(settings.cells, data->matrix, sizeof settings.cells);
  settings.displacement = data->Displacement;
  settings.scaleFactor = data->ScaleFactor;
  settings.minX = data->MinX;
  settings.minY = data->MinY;
  settings.maxX = data->MaxX;
  settings.maxY = data->MaxY;
  MatrixFilter(source.rows(), target.rows(), settings, channels);
  // The finished picture passes to the instance, which releases it at the next run or on Close.
  data->DestinationPicture = target.finish();
  return 1;
}
}  // namespace

ClassDefinition gPictureMatrixClass =
    MakeClass("PictureMatrixYVK", 0, sizeof(PictureMatrixData), FN(PictureMatrixConstructor),
              FN(PictureMatrixClose), gProperties, sizeof gProperties / sizeof gProperties[0], gMethods,
              sizeof gMethods / sizeof gMethods[0]);

// Without this the scale would start at 0, like the rest of a fresh instance; the weights do start
// at 0.
void PictureMatrixConstructor(REALobject instance) { DataOf(instance)->ScaleFactor = 1.0; }

void PictureMatrixClose(REALobject instance) {
  PictureMatrixData* data = DataOf(instance);
  ReleasePictureField(data->SourcePicture);
  ReleasePictureField(data->DestinationPicture);
}

double PictureMatrixScaleFactor(REALobject instance, uint32_t) { return DataOf(instance)->ScaleFactor; }

// The unnamed argument is the property record's parameter, which a single property has no use for.
void PictureMatrixSetScaleFactor(REALobject instance, uint32_t, double value) {
  DataOf(instance)->ScaleFactor = value;
}

BooleanResult PictureMatrixRun(REALobject instance) { return Run(instance, kMatrixAll); }

BooleanResult PictureMatrixRunRGB(REALobject instance, int32_t red, int32_t green, int32_t blue) {
  // Builds the mask one bit group per argument: red and blue true with green false gives
  // kMatrixRed | kMatrixBlue.
  const unsigned channels = (BooleanArgument(red) ? kMatrixRed : 0) | (BooleanArgument(green) ? kMatrixGreen : 0) |
                            (BooleanArgument(blue) ? kMatrixBlue : 0);
  // Nothing selected: no run at all, and the last result stays.
  if (!channels) return 0;
  return Run(instance, channels);
}

// x moves within a row and y picks the row, so cell (2, 1) is element 1 * 5 + 2 = 7. Outside the
// matrix the answer is 0, which a stored weight can also be.
int32_t PictureMatrixMatrix(REALobject instance, int32_t x, int32_t y) {
  return IsCell(x, y) ? DataOf(instance)->matrix[y * 5 + x] : 0;
}

void PictureMatrixSetMatrix(REALobject instance, int32_t x, int32_t y, int32_t value) {
  if (IsCell(x, y)) DataOf(instance)->matrix[y * 5 + x] = value;
}
