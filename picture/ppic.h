// Pictures as "PPIC" byte strings, pictures from QuickTime and QuickDraw data, and how the host holds
// a picture: global methods and methods of Picture.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"

// "PicturetoBinaryStringYVK(p as picture) as string"
REALstring PicturetoBinaryStringYVK(REALpicture p);
// "BinaryStringtoPictureYVK(data as String) as Picture"
REALpicture BinaryStringtoPictureYVK(REALstring data);
// "BuildPictureWithPicHandleDataYVK(data as string) as picture"
REALpicture BuildPictureWithPicHandleDataYVK(REALstring data);
// "BuildPictureWithGWorldHandleYVK(handle as integer, ByPassOwernerShip as boolean) as picture"
REALpicture BuildPictureWithGWorldHandleYVK(int32_t handle, int32_t byPassOwnership);

// "HasMaskYVK as boolean"
BooleanResult HasMaskYVK(REALpicture picture);
// "DataTypeYVK as integer"
int32_t DataTypeYVK(REALpicture picture);
// "DataHandleYVK as integer"
int32_t DataHandleYVK(REALpicture picture);
// "PicHandleYVK as picture": always nil on this platform.
REALpicture PicHandleYVK(REALpicture picture);
// "PicHandleDataYVK as string": always nil on this platform.
REALstring PicHandleDataYVK(REALpicture picture);
