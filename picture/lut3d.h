// The class PictureLut3DYVK: maps the colours of a picture through a 3D lookup table.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"
#include "kernels/lut3d.h"

struct Lut3DData {
  REALpicture SourcePicture;
  REALpicture DestinationPicture;  // owned by the instance
  int32_t MinX, MinY, MaxX, MaxY;
  double table[kLutEntries];  // entry (r, g, b, x) is element ((r * 18 + g) * 18 + b) * 3 + x
};

extern ClassDefinition gPictureLut3DClass;

void Lut3DClose(REALobject instance);  // the destructor, also "Close"
// "Run as boolean"
BooleanResult Lut3DRun(REALobject instance);
// "Table(r as integer, g as integer, b as integer, x as integer) as double", read and assigned.
double Lut3DTable(REALobject instance, int32_t r, int32_t g, int32_t b, int32_t x);
void Lut3DSetTable(REALobject instance, int32_t r, int32_t g, int32_t b, int32_t x, double value);
