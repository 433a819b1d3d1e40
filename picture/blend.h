// Blending, tinting and the embedded mask: global methods and an assignable method of Picture.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// "BlendPicturesYVK(source as picture, sourcepercent as double, dest as picture, destpercent as double) as picture"
REALpicture BlendPicturesYVK(REALpicture source, double sourcePercent, REALpicture dest, double destPercent);
// "BlendPicturesWithMaskYVK(source as picture, dest as picture, mask as picture) as picture"
REALpicture BlendPicturesWithMaskYVK(REALpicture source, REALpicture dest, REALpicture mask);
// "TintPictureYVK(source as picture, GreyBase as color, SepiaBase as color) as picture"
REALpicture TintPictureYVK(REALpicture source, uint32_t greyBase, uint32_t sepiaBase);
// "EmbeddedMaskYVK(swap as boolean) as picture" of Picture: reading, and assigning a mask.
REALpicture EmbeddedMaskYVK(REALpicture picture, int32_t swap);
void SetEmbeddedMaskYVK(REALpicture picture, int32_t swap, REALpicture mask);
