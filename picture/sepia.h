// The class PictureSepiaYVK: tones a picture into a tinted monochrome one.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"

struct SepiaData {
  REALpicture SourcePicture;
  REALpicture DestinationPicture;  // owned by the instance
  int32_t MinX, MinY, MaxX, MaxY;
  int32_t SepiaRed, SepiaGreen, SepiaBlue;  // offsets added to the grey value
  double FactorRed, FactorGreen, FactorBlue;  // weights of the grey value
};

extern ClassDefinition gPictureSepiaClass;

void SepiaConstructor(REALobject instance);
void SepiaClose(REALobject instance);  // the destructor, also "Close"
// "Run as boolean"
BooleanResult SepiaRun(REALobject instance);
