/*
 * Converts between picture rows and byte layouts in a caller's memory block. Each bool conversion
 * first passes its step and pixel size through Holds to BlockHoldsPixels, and returns false before
 * any pixel is copied if the layout does not fit. After that check the loops run without further
 * bounds tests, so the step and size given to the check must match what the loop really touches.
 * PackRGB is the exception: it checks nothing and relies on its caller.
 */
#include "memoryblock.h"

#include "support.h"

bool BlockHoldsPixels(int64_t size, int64_t offset, int32_t width, int32_t height, int64_t step,
                      int64_t pixelBytes) {
  // An empty picture is refused too, so the conversions report failure for it rather than a
  // trivial success.
  if (width <= 0 || height <= 0 || step <= 0 || pixelBytes <= 0 || offset < 0 || size < 0) return false;
  int64_t lastPixel = static_cast<int64_t>(width) * height - 1;  // both below 2^31: no overflow
  int64_t lastByteEnd;
  if (!CheckedMulAdd(lastPixel, step, pixelBytes, &lastByteEnd)) return false;
  // Subtracting from size cannot overflow here, while offset + lastByteEnd could. For 2 x 2 gray
  // pixels with step 4, lastByteEnd is 3 * 4 + 1 = 13, so offset 2 needs 15 bytes; the gap after
  // the last pixel is not required.
  return offset <= size && lastByteEnd <= size - offset;
}

namespace {
bool Holds(const void* data, int64_t size, int64_t offset, const PixelRows& rows, int64_t step,
           int64_t pixelBytes) {
  return data && BlockHoldsPixels(size, offset, rows.width, rows.height, step, pixelBytes);
}
}  // namespace

bool GrayToPixels(ByteSpan block, int64_t offset, int32_t step, const PixelRows& out) {
  if (!Holds(block.data, block.size, offset, out, step, 1)) return false;
  // A position index rather than a pointer: with a large step, stepping past the last pixel must not
  // form an address beyond the block.
  int64_t at = offset;
  for (int32_t y = 0; y < out.height; ++y) {
    uint32_t* row = out.Row(y);
    // The multiplication copies the byte into the three colour bytes: 0x7F gives 0x7F7F7F, with
    // the top byte 0.
    for (int32_t x = 0; x < out.width; ++x, at += step) row[x] = block.data[at] * 0x010101u;
  }
  return true;
}

bool RGBToPixels(ByteSpan block, int64_t offset, const PixelRows& out) {
  if (!Holds(block.data, block.size, offset, out, 3, 3)) return false;
  // A pointer suffices here because the step equals the pixel size: after the last pixel it stands
  // at most one past the end of the block.
  const uint8_t* p = block.data + offset;
  for (int32_t y = 0; y < out.height; ++y) {
    uint32_t* row = out.Row(y);
    for (int32_t x = 0; x < out.width; ++x, p += 3) row[x] = Pixel(p[0], p[1], p[2]);
  }
  return true;
}

bool ARGBToPixels(ByteSpan block, int64_t offset, bool littleEndian, const PixelRows& out) {
  if (!Holds(block.data, block.size, offset, out, 4, 4)) return false;
  const uint8_t* p = block.data + offset;
  for (int32_t y = 0; y < out.height; ++y) {
    uint32_t* row = out.Row(y);
    // The byte order is tested once per row, outside the pixel loop. Alpha, p[3] or p[0], is
    // skipped.
    if (littleEndian) {
      for (int32_t x = 0; x < out.width; ++x, p += 4) row[x] = Pixel(p[2], p[1], p[0]);
    } else {
      for (int32_t x = 0; x < out.width; ++x, p += 4) row[x] = Pixel(p[1], p[2], p[3]);
    }
  }
  return true;
}

void PackRGB(const PixelRows& in, uint8_t* p) {
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    for (int32_t x = 0; x < in.width; ++x, p += 3) {
      uint32_t pixel = row[x];
      p[0] = static_cast<uint8_t>(Red(pixel));
      p[1] = static_cast<uint8_t>(Green(pixel));
      p[2] = static_cast<uint8_t>(Blue(pixel));
    }
  }
}

bool PixelsToRGB(const PixelRows& in, MutableByteSpan block, int64_t offset) {
  // PackRGB has no check of its own, so this one must come first.
  if (!Holds(block.data, block.size, offset, in, 3, 3)) return false;
  PackRGB(in, block.data + offset);
  return true;
}

bool PixelsToARGB(const PixelRows& in, MutableByteSpan block, int64_t offset, bool littleEndian,
                  int32_t alpha) {
  if (!Holds(block.data, block.size, offset, in, 4, 4)) return false;
  const bool writeAlpha = alpha >= 0 && alpha <= 255;
  // The cast would turn -1 into 255, so a may be used only where writeAlpha is true.
  const uint8_t a = static_cast<uint8_t>(alpha);
  // Colour bytes start at byte 1 big-endian (alpha first) and at byte 0 little-endian (blue first).
  uint8_t* p = block.data + offset;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    for (int32_t x = 0; x < in.width; ++x, p += 4) {
      uint32_t pixel = row[x];
      if (littleEndian) {
        p[0] = static_cast<uint8_t>(Blue(pixel));
        p[1] = static_cast<uint8_t>(Green(pixel));
        p[2] = static_cast<uint8_t>(Red(pixel));
        if (writeAlpha) p[3] = a;
      } else {
        if (writeAlpha) p[0] = a;
        p[1] = static_cast<uint8_t>(Red(pixel));
        p[2] = static_cast<uint8_t>(Green(pixel));
        p[3] = static_cast<uint8_t>(Blue(pixel));
      }
    }
  }
  return true;
}

bool PixelsToChannel(const PixelRows& in, Channel channel, MutableByteSpan block, int64_t offset,
                     int32_t step) {
  // Keeps the shift below within 0, 8 or 16 even if a caller casts some other integer to Channel.
  if (channel < kChannelRed || channel > kChannelBlue) return false;
  if (!Holds(block.data, block.size, offset, in, step, 1)) return false;
  // Red is the third byte of the pixel word, blue the first.
  const int shift = 8 * (2 - channel);
  // An index for the same reason as in GrayToPixels: the last advance may go far beyond the block.
  int64_t at = offset;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    // The cast drops the higher channels: for green, 0x123456 >> 8 is 0x1234, stored as 0x34.
    for (int32_t x = 0; x < in.width; ++x, at += step) block.data[at] = static_cast<uint8_t>(row[x] >> shift);
  }
  return true;
}
