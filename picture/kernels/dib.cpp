/*
 * Works out from a packed bitmap's header where its pixels start and whether the block is long
 * enough for them, and does the size arithmetic for such blocks. The readers go through
 * ReadHeader, which turns either header layout into one HeaderFields. Sizes are computed in 64
 * bits and compared with a limit before they are narrowed, and a public function that returns
 * false has not written its output.
 */
#include "dib.h"

#include <string.h>

namespace {
uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

// The header's fields as this code reads them; false when the block is too short to hold them.
struct HeaderFields {
  uint32_t headerBytes;
  bool info;
  uint32_t bitCount;
  uint32_t compression;
  uint32_t coloursUsed;
  int64_t width;
  int64_t height;  // absolute
  uint32_t imageBytes;
};

bool ReadHeader(const uint8_t* dib, size_t size, HeaderFields* h) {
  if (!dib || size < 4) return false;
  h->headerBytes = Read32(dib);
  h->info = h->headerBytes == kInfoHeaderBytes;
  // Either header must fit whole before its fields are read: a size word of 40 with only 20 bytes
  // present fails here.
  if (size < (h->info ? kInfoHeaderBytes : kCoreHeaderBytes)) return false;
  if (h->info) {
    int32_t width, height;
    memcpy(&width, dib + 4, 4);
    memcpy(&height, dib + 8, 4);
    h->width = width;
    // Negated in 64 bits, since -2^31 has no positive counterpart in 32.
    h->height = height < 0 ? -static_cast<int64_t>(height) : height;
    h->bitCount = Read16(dib + 14);
    h->compression = Read32(dib + 16);
    h->imageBytes = Read32(dib + 20);
    h->coloursUsed = Read32(dib + 32);
  } else {
    h->width = Read16(dib + 4);
    h->height = Read16(dib + 6);
    h->bitCount = Read16(dib + 10);
    h->compression = 0;
    h->imageBytes = 0;
    h->coloursUsed = 0;
  }
  return true;
}

uint32_t ColourCount(const HeaderFields& h) {
  if (h.info && h.coloursUsed) return h.coloursUsed;
  switch (h.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Widened before multiplying, because coloursUsed can be close to 2^32 and four times that needs
// 34 bits.
uint64_t TableBytes(const HeaderFields& h) { return static_cast<uint64_t>(ColourCount(h)) * (h.info ? 4 : 3); }
}  // namespace

uint32_t DibColourCount(const uint8_t* dib, size_t size) {
  HeaderFields h;
  return ReadHeader(dib, size, &h) ? ColourCount(h) : 0;
}

uint64_t DibColourTableBytes(const uint8_t* dib, size_t size) {
  HeaderFields h;
  return ReadHeader(dib, size, &h) ? TableBytes(h) : 0;
}

bool DibPixelStart(const uint8_t* dib, size_t size, size_t* offset) {
  HeaderFields h;
  if (!ReadHeader(dib, size, &h)) return false;
  uint64_t start = static_cast<uint64_t>(h.headerBytes) + TableBytes(h);  // below 2^35: no overflow
  if (start > size) return false;
  *offset = static_cast<size_t>(start);
  return true;
}

bool DibHoldsPixels(const uint8_t* dib, size_t size) {
  HeaderFields h;
  size_t start;
  if (!ReadHeader(dib, size, &h) || !DibPixelStart(dib, size, &start)) return false;
  uint64_t image;
  if (h.compression != 0) {
    image = h.imageBytes;
  } else if (!DibRowsBytes(h.bitCount, h.width, h.height, &image)) {
    return false;
  }
  // DibPixelStart has made sure that start <= size, so the subtraction cannot wrap.
  return image <= size - start;
}

uint16_t PackedDibBitCount(int32_t planes, int32_t bitsPixel) {
  int64_t bits = static_cast<int64_t>(planes) * bitsPixel;
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

bool DibRowsBytes(uint32_t bitCount, int64_t width, int64_t height, uint64_t* bytes) {
  if (width < 0 || width > 0x7FFFFFFF || height < -0x80000000LL || height > 0x7FFFFFFF) return false;
  uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  // 24 bits x 5 pixels = 120; (120 + 31) / 32 = 4 words, so a row takes 16 bytes.
  uint64_t rowBytes = (static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width) + 31) / 32 * 4;  // < 2^50
  // Dividing the limit instead of multiplying first keeps the test itself from overflowing; zero
  // rows skip it and give 0 bytes.
  if (rows && rowBytes > kMaxPackedDibBytes / rows) return false;
  *bytes = rowBytes * rows;
  return true;
}

bool PackedDibBytes(uint64_t headerBytes, uint64_t tableBytes, uint64_t imageBytes, uint32_t* total) {
  // Capping each part first keeps the sum of the three below 2^33, so it cannot wrap.
  if (headerBytes > kMaxPackedDibBytes || tableBytes > kMaxPackedDibBytes || imageBytes > kMaxPackedDibBytes)
    return false;
  uint64_t sum = headerBytes + tableBytes + imageBytes;
  if (sum > kMaxPackedDibBytes) return false;
  *total = static_cast<uint32_t>(sum);
  return true;
}
