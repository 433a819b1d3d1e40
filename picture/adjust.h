// Colour adjustments: methods of Picture that return a new picture, or nil.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// "ChangeCustomYVK(a as double, b as double) as picture"
REALpicture ChangeCustomYVK(REALpicture picture, double a, double b);
// "ChangeContrastYVK(x as double) as picture"
REALpicture ChangeContrastYVK(REALpicture picture, double x);
// "ChangeContrastYVK(xr as double, xg as double, xb as double) as picture"
REALpicture ChangeContrastChannelsYVK(REALpicture picture, double xr, double xg, double xb);
// "ChangeBrightnessAbsoluteYVK(x as double) as picture"
REALpicture ChangeBrightnessAbsoluteYVK(REALpicture picture, double x);
// "ChangeBrightnessAbsoluteYVK(r as double, g as double, b as double) as picture"
REALpicture ChangeBrightnessAbsoluteChannelsYVK(REALpicture picture, double r, double g, double b);
// "ChangeBrightnessLinearYVK(x as double) as picture"
REALpicture ChangeBrightnessLinearYVK(REALpicture picture, double x);
// "ChangeBrightnessLinearYVK(r as double, g as double, b as double) as picture"
REALpicture ChangeBrightnessLinearChannelsYVK(REALpicture picture, double r, double g, double b);
// "InvertYVK(left as integer,top as integer,width as integer,height as integer) as picture"
REALpicture InvertYVK(REALpicture picture, int32_t left, int32_t top, int32_t width, int32_t height);
// "AutoLevelYVK as picture"
REALpicture AutoLevelYVK(REALpicture picture);
