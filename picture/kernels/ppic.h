// The "PPIC" picture string: a 40-byte header of unsigned big-endian 32-bit numbers ("PPIC", total
// length, width, height, 32, data offset, 16 zero bytes), then the pixels from the top row down, each
// row left to right, as red, green, blue with no gap between rows.
#pragma once
#include <stdint.h>

#include "../rows.h"

enum { kPpicHeaderBytes = 40 };

struct PpicHeader {
  int32_t width;
  int32_t height;
  uint32_t dataOffset;  // from the start of the string
};

// Length of the string for a width x height picture; -1 when a size is 0 or below or the length does
// not fit a host string (2^31 - 1 bytes).
int64_t PpicLength(int32_t width, int32_t height);

// Writes the string for the pixels into out, which holds exactly PpicLength bytes; false otherwise.
bool WritePpic(const PixelRows& in, uint8_t* out, int64_t outSize);

// Validates a string: the magic, a length field equal to the string's length, a width and height of
// at least 1, and pixel data that lies wholly inside the string. Fills header on success.
bool ParsePpic(const uint8_t* data, int64_t length, PpicHeader* header);

// Decodes the pixels of a string that ParsePpic accepted into out, of the header's size, with the
// fourth byte 0. False if out's size differs or the data do not lie inside the string.
bool DecodePpic(const uint8_t* data, int64_t length, const PpicHeader& header, const PixelRows& out);
