// Pixels to and from raw layouts in memory blocks: gray and single channels with a free pixel step,
// RGB (3 bytes), ARGB (4 bytes, either byte order). Pixels run row after row from the top row, each
// row left to right, with no gap between rows; pixel n of the sequence starts at offset + n * step.
// Every function first checks, in 64-bit arithmetic, that the block holds the whole layout from the
// offset, and fails without touching memory when it does not.
#pragma once
#include <stdint.h>

#include "../rows.h"

struct ByteSpan {
  const uint8_t* data;
  int64_t size;
};

struct MutableByteSpan {
  uint8_t* data;
  int64_t size;
};

// Channel numbers as the language counts them.
enum Channel { kChannelRed = 0, kChannelGreen = 1, kChannelBlue = 2 };

// True when a block of size bytes holds width x height pixels of pixelBytes bytes each, pixel n at
// offset + n * step: offset + (width * height - 1) * step + pixelBytes <= size. False for a width,
// height or step of 0 or below, a negative offset or size, and any size that does not fit 64 bits.
bool BlockHoldsPixels(int64_t size, int64_t offset, int32_t width, int32_t height, int64_t step,
                      int64_t pixelBytes);

// Readers: fill every pixel of out; the fourth byte is 0 (alpha is never stored in a picture).
// Gray: the first byte of each step-byte group, as red = green = blue.
bool GrayToPixels(ByteSpan block, int64_t offset, int32_t step, const PixelRows& out);
// Bytes red, green, blue.
bool RGBToPixels(ByteSpan block, int64_t offset, const PixelRows& out);
// Bytes alpha, red, green, blue; or, little-endian, blue, green, red, alpha.
bool ARGBToPixels(ByteSpan block, int64_t offset, bool littleEndian, const PixelRows& out);

// Writers: only the bytes of the layout are written; the block's other bytes keep their values.
// Writes the pixels as red, green, blue bytes from p on, rows from the top, no padding; the caller
// has checked that width * height * 3 bytes fit.
void PackRGB(const PixelRows& in, uint8_t* p);
bool PixelsToRGB(const PixelRows& in, MutableByteSpan block, int64_t offset);
// Alpha outside 0 ... 255 writes no alpha byte, so the block keeps the alpha it holds.
bool PixelsToARGB(const PixelRows& in, MutableByteSpan block, int64_t offset, bool littleEndian,
                  int32_t alpha);
// One byte of the channel per pixel, step bytes apart.
bool PixelsToChannel(const PixelRows& in, Channel channel, MutableByteSpan block, int64_t offset,
                     int32_t step);
