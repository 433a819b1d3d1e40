// The class PictureMatrixYVK: filters a picture with a 5 x 5 integer weight matrix.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"

struct PictureMatrixData {
  REALpicture SourcePicture;
  REALpicture DestinationPicture;  // owned by the instance
  int32_t MinX, MinY, MaxX, MaxY;
  int32_t Displacement;
  double ScaleFactor;
  int32_t matrix[25];  // cell (x, y) is element y * 5 + x
};

extern ClassDefinition gPictureMatrixClass;

void PictureMatrixConstructor(REALobject instance);  // ScaleFactor 1.0
void PictureMatrixClose(REALobject instance);        // the destructor, also "Close"
// The ScaleFactor property.
double PictureMatrixScaleFactor(REALobject instance, uint32_t param);
void PictureMatrixSetScaleFactor(REALobject instance, uint32_t param, double value);
// "Run as boolean"
BooleanResult PictureMatrixRun(REALobject instance);
// "RunRGB(red as boolean, green as boolean, blue as boolean) as boolean"
BooleanResult PictureMatrixRunRGB(REALobject instance, int32_t red, int32_t green, int32_t blue);
// "Matrix(x as integer, y as integer) as integer", read and assigned.
int32_t PictureMatrixMatrix(REALobject instance, int32_t x, int32_t y);
void PictureMatrixSetMatrix(REALobject instance, int32_t x, int32_t y, int32_t value);
