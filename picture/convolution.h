// The class PictureConvolutionYVK: filters a picture with a separable kernel.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"
#include "kernels/convolution.h"

struct ConvolutionData {
  REALpicture SourcePicture;
  REALpicture DestinationPicture;  // owned by the instance
  int32_t ValueCount;              // taps used from each kernel
  double ver[kConvolutionTaps];
  double hor[kConvolutionTaps];
};

extern ClassDefinition gPictureConvolutionClass;

void ConvolutionConstructor(REALobject instance);
void ConvolutionClose(REALobject instance);  // the destructor, also "Close"
// "Run(channels as integer) as boolean": bits 1 red, 2 green, 4 blue.
BooleanResult ConvolutionRun(REALobject instance, int32_t channels);
// "Ver(index as integer) as double" and "Hor(index as integer) as double", read and assigned.
double ConvolutionVer(REALobject instance, int32_t index);
void ConvolutionSetVer(REALobject instance, int32_t index, double value);
double ConvolutionHor(REALobject instance, int32_t index);
void ConvolutionSetHor(REALobject instance, int32_t index, double value);
