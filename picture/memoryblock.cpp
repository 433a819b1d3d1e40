/*
 * Converts between raw pixel bytes in memory blocks and host pictures, in both directions. The
 * public functions differ only in pixel layout: each passes a small callback to BuildPicture or
 * CopyOut, which do the shared checks, open or create the picture and turn the callback's answer
 * into the result. No state is kept between calls, and failure shows as a nil picture or a false
 * result.
 */
#include "memoryblock.h"

#include "../frame/services.h"
#include "kernels/memoryblock.h"
#include "pixels.h"

namespace {
// The span is a bare view of the block's memory and keeps nothing alive, so it must not outlast
// the call that made it.
ByteSpan BytesOf(REALmemoryBlock block) {
  return ByteSpan{static_cast<const uint8_t*>(memoryBlockGetPtr(block)), memoryBlockGetSize(block)};
}

MutableByteSpan WritableBytesOf(REALmemoryBlock block) {
  return MutableByteSpan{static_cast<uint8_t*>(memoryBlockGetPtr(block)), memoryBlockGetSize(block)};
}

// A new picture read from the block. The block must hold every pixel's bytes before the picture is made.
template <typename Read>
REALpicture BuildPicture(REALmemoryBlock source, int32_t offset, int32_t width, int32_t height, int32_t step,
                         int32_t pixelBytes, Read read) {
  // A negative offset would point before the block, and an empty size has no picture to make, so
  // both end here before the block is touched.
  if (!source || width <= 0 || height <= 0 || offset < 0) return 0;
  const ByteSpan bytes = BytesOf(source);
  // step is the distance from one pixel to the next and pixelBytes the bytes used of each. Gray
  // data with a step of 4 uses 1 byte and skips 3.
  if (!bytes.data || !BlockHoldsPixels(bytes.size, offset, width, height, step, pixelBytes)) return 0;
  NewTarget target(width, height);
  // When the reader refuses, finish is not reached and the caller gets nil instead of a
  // half-filled picture.
  if (!target.ok() || !read(bytes, target.rows())) return 0;
  return target.finish();
}

// The picture's pixels written into the block; false when the block does not hold the whole layout.
template <typename Write>
BooleanResult CopyOut(REALpicture picture, REALmemoryBlock destination, int32_t offset, Write write) {
  // Only the sign of the offset is tested here. Whether the pixels fit depends on the layout, so
  // that test is left to the write callback.
  if (!picture || !destination || offset < 0) return 0;
  OpenSource source(picture);
  if (!source.ok()) return 0;
  return write(source.rows(), WritableBytesOf(destination)) ? 1 : 0;
}

BooleanResult CopyChannel(REALpicture picture, REALmemoryBlock destination, int32_t offset, int32_t pixelByteSize,
                          Channel channel) {
  // A step of zero or less would keep the writes from moving forward through the block.
  if (pixelByteSize <= 0) return 0;
  // Capturing by reference is sound because CopyOut calls the function before it returns and does
  // not keep it.
  return CopyOut(picture, destination, offset, [&](const PixelRows& rows, MutableByteSpan bytes) {
    return PixelsToChannel(rows, channel, bytes, offset, pixelByteSize);
  });
}
}  // namespace

REALpicture MemoryblockGrayToPictureYVK(REALmemoryBlock source, int32_t offset, int32_t width, int32_t height,
                                        int32_t pixelByteSize) {
  // BuildPicture does not check the step, so the one layout whose step comes from the caller
  // checks it here.
  if (pixelByteSize <= 0) return 0;
  return BuildPicture(source, offset, width, height, pixelByteSize, 1, [&](ByteSpan bytes, const PixelRows& rows) {
    return GrayToPixels(bytes, offset, pixelByteSize, rows);
  });
}

REALpicture MemoryblockRGBtoPictureYVK(REALmemoryBlock source, int32_t offset, int32_t width, int32_t height) {
  // Packed layout: step and pixel size are both 3, so a 10 x 2 picture has 60 bytes of pixel data.
  return BuildPicture(source, offset, width, height, 3, 3, [&](ByteSpan bytes, const PixelRows& rows) {
    return RGBToPixels(bytes, offset, rows);
  });
}

REALpicture MemoryblockARGBtoPictureYVK(REALmemoryBlock source, int32_t offset, int32_t width, int32_t height,
                                        int32_t littleEndian) {
  // The host's boolean arrives as a 32-bit integer and is reduced to a bool once, before the pixel
  // loop needs it.
  const bool little = BooleanArgument(littleEndian);
  return BuildPicture(source, offset, width, height, 4, 4, [&](ByteSpan bytes, const PixelRows& rows) {
    return ARGBToPixels(bytes, offset, little, rows);
  });
}

BooleanResult CopyRGBtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset) {
  return CopyOut(picture, destination, offset, [&](const PixelRows& rows, MutableByteSpan bytes) {
    return PixelsToRGB(rows, bytes, offset);
  });
}

BooleanResult CopyARGBtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                       int32_t littleEndian, int32_t alphaValue) {
  const bool little = BooleanArgument(littleEndian);
  return CopyOut(picture, destination, offset, [&](const PixelRows& rows, MutableByteSpan bytes) {
    // The alpha value is handed on as given, since an opened picture's rows are the only other
    // input to this layout.
    return PixelsToARGB(rows, bytes, offset, little, alphaValue);
  });
}

// The three single-channel copies share CopyChannel; a pixelByteSize above 1 spaces the values
// out, so separate calls with offsets 0, 1 and 2 and a size of 3 can interleave the channels.
BooleanResult CopyRtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                    int32_t pixelByteSize) {
  return CopyChannel(picture, destination, offset, pixelByteSize, kChannelRed);
}

BooleanResult CopyGtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                    int32_t pixelByteSize) {
  return CopyChannel(picture, destination, offset, pixelByteSize, kChannelGreen);
}

BooleanResult CopyBtoMemoryblockYVK(REALpicture picture, REALmemoryBlock destination, int32_t offset,
                                    int32_t pixelByteSize) {
  return CopyChannel(picture, destination, offset, pixelByteSize, kChannelBlue);
}
