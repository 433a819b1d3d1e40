// The class PictureMatrix3DYVK: recolours a picture through a 5 x 5 colour matrix.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"
#include "kernels/matrix3d.h"

struct Matrix3DData {
  REALpicture SourcePicture;
  REALpicture DestinationPicture;  // owned by the instance
  int32_t MinX, MinY, MaxX, MaxY;
  double matrix[kColourMatrixCells];  // cell (x, y) is element y * 5 + x
};

extern ClassDefinition gPictureMatrix3DClass;

void Matrix3DClose(REALobject instance);  // the destructor, also "Close"
// "Run as boolean"
BooleanResult Matrix3DRun(REALobject instance);
// "Matrix(x as integer, y as integer) as double", read and assigned.
double Matrix3DMatrix(REALobject instance, int32_t x, int32_t y);
void Matrix3DSetMatrix(REALobject instance, int32_t x, int32_t y, double value);
