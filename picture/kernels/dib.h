// Arithmetic of packed device-independent bitmaps: a header, the colour table, then the pixel rows
// (bottom-up, each row padded to a multiple of 4 bytes), all in one block. A header whose size word is
// 40 is an info header (bit count at byte 14, compression at 16, colours used at 32); any other size is
// read as the older 12-byte core header (bit count at byte 10), whose colour entries take 3 bytes.
// Every reader takes the block's size and never looks past it.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum { kInfoHeaderBytes = 40, kCoreHeaderBytes = 12 };

// Largest packed DIB made or accepted here: its size must fit a signed 32-bit host integer.
const uint64_t kMaxPackedDibBytes = 0x7FFFFFFF;

// Colour-table entries: the colours-used field of an info header when it is not 0, else 2, 16 or 256
// for a bit count of 1, 4 or 8 and 0 for any other. 0 when the block is too short for the fields.
uint32_t DibColourCount(const uint8_t* dib, size_t size);
// Bytes of the colour table: 4 per entry after an info header, 3 after a core header.
uint64_t DibColourTableBytes(const uint8_t* dib, size_t size);
// Offset of the first pixel byte from the start of the block: header size + colour table. False when
// the block does not hold the header and the whole colour table.
bool DibPixelStart(const uint8_t* dib, size_t size, size_t* offset);
// True when the block holds the header, the colour table and every pixel row the header describes:
// |height| rows of (bit count x width + 31) / 32 x 4 bytes, or, for a compressed info header, the
// image-size field's bytes.
bool DibHoldsPixels(const uint8_t* dib, size_t size);

// Bit count of a DIB taken from a device bitmap of planes x bitsPixel: 1, 4, 8, or 24 above 8.
uint16_t PackedDibBitCount(int32_t planes, int32_t bitsPixel);
// Bytes of uncompressed rows: ((bitCount x width + 31) / 32 x 4) x |height|. False for a negative width,
// or when the result passes kMaxPackedDibBytes.
bool DibRowsBytes(uint32_t bitCount, int64_t width, int64_t height, uint64_t* bytes);
// header + colour table + image bytes, false when the total passes kMaxPackedDibBytes.
bool PackedDibBytes(uint64_t headerBytes, uint64_t tableBytes, uint64_t imageBytes, uint32_t* total);
