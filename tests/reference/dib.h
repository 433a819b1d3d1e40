// Plain transcription of the packed-DIB arithmetic, reading the header directly with no size checks:
// call it only on headers whose fields and colour table lie inside the block.
#pragma once
#include <stdint.h>
#include <string.h>

namespace reference {

inline uint32_t HeaderWord(const uint8_t* header, int offset) {
  uint32_t v;
  memcpy(&v, header + offset, 4);
  return v;
}

inline uint16_t HeaderHalf(const uint8_t* header, int offset) {
  uint16_t v;
  memcpy(&v, header + offset, 2);
  return v;
}

inline uint32_t DibColourCount(const uint8_t* header) {
  bool info = HeaderWord(header, 0) == 40;
  if (info && HeaderWord(header, 32) != 0) return HeaderWord(header, 32);
  uint16_t bitCount = info ? HeaderHalf(header, 14) : HeaderHalf(header, 10);
  if (bitCount == 1) return 2;
  if (bitCount == 4) return 16;
  if (bitCount == 8) return 256;
  return 0;
}

inline uint32_t DibColourTableBytes(const uint8_t* header) {
  return DibColourCount(header) * (HeaderWord(header, 0) == 40 ? 4 : 3);
}

inline const uint8_t* DibPixelStart(const uint8_t* header) {
  return header + HeaderWord(header, 0) + DibColourTableBytes(header);
}

}  // namespace reference
