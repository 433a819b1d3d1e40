// Colour counts, channel histograms and lookup tables (methods of Picture), and a picture combined from
// the channels of three (a global method). The channel parameters come in the order red, blue, green.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// "CountColorYVK(col as color) as integer"
int32_t CountColorYVK(REALpicture picture, uint32_t col);
// "CountColorsYVK(byref red as memoryblock, byref blue as memoryblock, byref green as memoryblock, byref count as integer)"
void CountColorsYVK(REALpicture picture, REALmemoryBlock* red, REALmemoryBlock* blue, REALmemoryBlock* green,
                    int32_t* count);
// "TransformColorsYVK(red as memoryblock, blue as memoryblock, green as memoryblock) as picture"
REALpicture TransformColorsYVK(REALpicture picture, REALmemoryBlock red, REALmemoryBlock blue,
                               REALmemoryBlock green);
// "CombinePicturesYVK(red as picture, blue as picture, green as picture) as picture"
REALpicture CombinePicturesYVK(REALpicture red, REALpicture blue, REALpicture green);
