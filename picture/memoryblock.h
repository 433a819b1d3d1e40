// Pictures from raw gray, RGB and ARGB data in memory blocks (global methods), and a picture's pixels
// copied into a memory block (methods of Picture).
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"

// "MemoryblockGrayToPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, PixelByteSize as integer) as picture"
REALpicture MemoryblockGrayToPictureYVK(REALmemoryBlock source, int32_t offset, int32_t width, int32_t height,
                                        int32_t pixelByteSize);
// "MemoryblockRGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer) as picture"
REALpicture MemoryblockRGBtoPictureYVK(REALmemoryBlock source, int32_t offset, int32_t width, int32_t height);
// "MemoryblockARGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, LittleEndian as boolean) as picture"
REALpicture MemoryblockARGBtoPictureYVK(REALmemoryBlock source, int32_t offset, int32_t width, int32_t height,
                                        int32_t littleEndian);

// "CopyRGBtoMemoryblockYVK(destination as memoryblock, offset as integer) as boolean"
BooleanResult CopyRGBtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset);
// "CopyARGBtoMemoryblockYVK(destination as memoryblock, offset as integer, LittleEndian as boolean, AlphaValue as integer) as boolean"
BooleanResult CopyARGBtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                       int32_t littleEndian, int32_t alphaValue);
// "CopyRtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean"
BooleanResult CopyRtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                    int32_t pixelByteSize);
// "CopyGtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean"
BooleanResult CopyGtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                    int32_t pixelByteSize);
// "CopyBtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean"
BooleanResult CopyBtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                    int32_t pixelByteSize);
