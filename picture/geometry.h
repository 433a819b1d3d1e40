// Rotations, mirrors, copies and resizing: methods of Picture. Each returns a new picture (BitmapYVK may
// return the picture itself with an added reference), or nil.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// "Rotate90YVK as picture"
REALpicture Rotate90YVK(REALpicture picture);
// "Rotate180YVK as picture"
REALpicture Rotate180YVK(REALpicture picture);
// "Rotate270YVK as picture"
REALpicture Rotate270YVK(REALpicture picture);
// "RotateYVK(angle as double,background as color) as picture"
REALpicture RotateYVK(REALpicture picture, double angle, uint32_t background);
// "HMirrorYVK as picture"
REALpicture HMirrorYVK(REALpicture picture);
// "VMirrorYVK as picture"
REALpicture VMirrorYVK(REALpicture picture);
// "CloneYVK as picture"
REALpicture CloneYVK(REALpicture picture);
// "BitmapYVK as picture"
REALpicture BitmapYVK(REALpicture picture);
// "ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as picture"
REALpicture ScaleYVK(REALpicture picture, int32_t width, int32_t height, int32_t antiAlias);
