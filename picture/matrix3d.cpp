/*
 * Recolours a picture through a 5 x 5 matrix of doubles that host code sets cell by cell. The
 * matrix, bounds and both pictures share one data block per instance; a run passes it to
 * FilterRectangle, whose callback applies the matrix to the rows and rectangle it receives. Cells
 * keep their values from run to run, so a matrix set once serves many pictures.
 */
#include "matrix3d.h"

#include <stddef.h>

#include "../frame/entry.h"
#include "pixels.h"

namespace {
Matrix3DData* DataOf(REALobject instance) { return InstanceData<Matrix3DData>(gPictureMatrix3DClass, instance); }

// Guards both coordinates before ColourMatrixCell turns them into an index: (5, 0) would otherwise
// name element 5, the place of cell (0, 1).
bool IsCell(int32_t x, int32_t y) { return x >= 0 && x < 5 && y >= 0 && y < 5; }

// Offsets are taken from Matrix3DData itself, so fields can move within the structure without
// changes here, but a renamed field must be renamed here too.
PropertyEntry gProperties[] = {
    {0, "SourcePicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(Matrix3DData, SourcePicture), {}},
    {0, "DestinationPicture", "Picture", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(Matrix3DData, DestinationPicture), {}},
    {0, "MaxX", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Matrix3DData, MaxX), {}},
    {0, "MinX", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Matrix3DData, MinX), {}},
    {0, "MaxY", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Matrix3DData, MaxY), {}},
    {0, "MinY", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Matrix3DData, MinY), {}},
};

MethodEntry gMethods[] = {
    {FN(Matrix3DClose), 0, "Close", kRecordFlags},
    {FN(Matrix3DRun), 0, "Run as boolean", kRecordFlags},
    {FN(Matrix3DMatrix), FN(Matrix3DSetMatrix), "Matrix(x as integer, y as integer) as double", kRecordFlags},
};
}  // namespace

// No constructor: a zeroed instance is a matrix that maps every pixel to black.
ClassDefinition gPictureMatrix3DClass =
    MakeClass("PictureMatrix3DYVK", 0, sizeof(Matrix3DData), 0, FN(Matrix3DClose), gProperties,
              sizeof gProperties / sizeof gProperties[0], gMethods, sizeof gMethods / sizeof gMethods[0]);

// Host code can call this before the destructor does, so both fields must tolerate a second
// release.
void Matrix3DClose(REALobject instance) {
  Matrix3DData* data = DataOf(instance);
  ReleasePictureField(data->SourcePicture);
  ReleasePictureField(data->DestinationPicture);
}

BooleanResult Matrix3DRun(REALobject instance) {
  Matrix3DData* data = DataOf(instance);
  // Released first, so a run that fails leaves no result.
  ReleasePictureField(data->DestinationPicture);
  // The result of FilterRectangle goes straight back as the method's boolean, and the new picture
  // arrives through the last argument.
  return FilterRectangle(
      *data,
      [data](const PixelRows& source, const PixelRect& rect, const PixelRows& target) {
        ColourMatrixRows(source, data->matrix, rect, target);
      },
      &data->DestinationPicture);
}

double Matrix3DMatrix(REALobject instance, int32_t x, int32_t y) {
  return IsCell(x, y) ? DataOf(instance)->matrix[ColourMatrixCell(x, y)] : 0.0;
}

// Assigning outside the matrix changes nothing and reports nothing; reading there gives 0.0.
void Matrix3DSetMatrix(REALobject instance, int32_t x, int32_t y, double value) {
  if (IsCell(x, y)) DataOf(instance)->matrix[ColourMatrixCell(x, y)] = value;
}
