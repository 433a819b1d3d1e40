/*
 * Writes, checks and decodes picture strings. WritePpic takes the total size from PpicLength,
 * stores the header fields in order and leaves the pixels to PackRGB. Reading takes two steps:
 * ParsePpic checks the outside bytes and fills a PpicHeader, then DecodePpic uses that header to
 * turn byte triples into pixel words. Writing and reading both size the pixel data through
 * PixelDataBytes, which catches overflow.
 */
#include "ppic.h"

#include <string.h>

#include "memoryblock.h"
#include "support.h"

namespace {
const uint8_t kMagic[4] = {'P', 'P', 'I', 'C'};
const int64_t kMaxStringLength = 0x7FFFFFFF;

// Reads forward through outside bytes; a read past the end gives 0 and marks the cursor failed.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, int64_t length) : data_(data), length_(data ? length : 0) {}
  uint32_t Get32BE() {
    // Moving to the end on failure makes later reads fail too, so a caller can read several fields
    // and test failed() once.
    if (length_ - position_ < 4) {
      failed_ = true;
      position_ = length_;
      return 0;
    }
    const uint8_t* p = data_ + position_;
    position_ += 4;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
  }
  bool failed() const { return failed_; }

 private:
  const uint8_t* data_;
  int64_t length_;
  int64_t position_ = 0;
  bool failed_ = false;
};

uint8_t* Put32BE(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
  return p + 4;
}

// Pixel data bytes of a width x height picture, or -1 when they cannot fit a string.
int64_t PixelDataBytes(int64_t width, int64_t height) {
  int64_t pixels;
  int64_t bytes;
  if (!CheckedMulAdd(width, height, 0, &pixels) || !CheckedMulAdd(pixels, 3, 0, &bytes)) return -1;
  return bytes;
}
}  // namespace

int64_t PpicLength(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return -1;
  int64_t bytes = PixelDataBytes(width, height);
  // The header size is subtracted from the limit: 26754 x 26754 needs 2147329548 bytes and fits
  // under 2147483607, 26755 x 26755 does not.
  if (bytes < 0 || bytes > kMaxStringLength - kPpicHeaderBytes) return -1;
  return bytes + kPpicHeaderBytes;
}

bool WritePpic(const PixelRows& in, uint8_t* out, int64_t outSize) {
  int64_t length = PpicLength(in.width, in.height);
  if (!out || length < 0 || outSize != length) return false;
  uint8_t* p = out;
  p = static_cast<uint8_t*>(memcpy(p, kMagic, 4)) + 4;
  p = Put32BE(p, static_cast<uint32_t>(length));
  p = Put32BE(p, static_cast<uint32_t>(in.width));
  p = Put32BE(p, static_cast<uint32_t>(in.height));
  p = Put32BE(p, 32);
  p = Put32BE(p, kPpicHeaderBytes);
  // The magic and five fields take 24 bytes; these 16 bring the pixels to offset 40, the value
  // just stored.
  memset(p, 0, 16);
  PackRGB(in, p + 16);
  return true;
}

bool ParsePpic(const uint8_t* data, int64_t length, PpicHeader* header) {
  if (!data || length < 4 || memcmp(data, kMagic, 4) != 0) return false;
  ByteCursor cursor(data + 4, length - 4);
  uint32_t lengthField = cursor.Get32BE();
  uint32_t width = cursor.Get32BE();
  uint32_t height = cursor.Get32BE();
  cursor.Get32BE();  // the depth field, 32 when written, is not examined
  uint32_t dataOffset = cursor.Get32BE();
  // Every field read must lie inside the string.
  if (cursor.failed() || lengthField != length) return false;
  if (width == 0 || height == 0) return false;
  // Exact 64-bit sizes: a width x height x 3 that wraps in 32 bits cannot pass for a small one.
  int64_t bytes = PixelDataBytes(width, height);
  // The offset is tested first so that the subtraction cannot go negative. With length 46 and
  // offset 40, a 2 x 1 picture needs exactly the 6 bytes left.
  if (bytes < 0 || dataOffset > length || bytes > length - dataOffset) return false;
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
  header->width = static_cast<int32_t>(width);
  header->height = static_cast<int32_t>(height);
  header->dataOffset = dataOffset;
  return true;
}

bool DecodePpic(const uint8_t* data, int64_t length, const PpicHeader& header, const PixelRows& out) {
  if (!data || out.width != header.width || out.height != header.height || header.width <= 0 ||
      header.height <= 0)
    return false;
  int64_t bytes = PixelDataBytes(header.width, header.height);
  // Repeated here because data, length and header arrive as separate arguments and may not belong
  // together.
  if (bytes < 0 || header.dataOffset > length || bytes > length - header.dataOffset) return false;
  const uint8_t* p = data + header.dataOffset;
  for (int32_t y = 0; y < out.height; ++y) {
    uint32_t* row = out.Row(y);
    for (int32_t x = 0; x < out.width; ++x, p += 3) row[x] = Pixel(p[0], p[1], p[2]);
  }
  return true;
}
