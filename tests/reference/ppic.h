// Plain transcription of the "PPIC" string writer and reader. The reader checks only what the format
// itself requires (magic, length field, pixel data inside the string) and uses exact arithmetic.
#pragma once
#include <stdint.h>

#include <vector>

#include "picture/rows.h"

namespace data_reference {

inline void Put32BE(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

inline uint32_t Get32BE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// "PPIC", size, width, height, 32, 40, 16 zero bytes, then red, green, blue per pixel.
inline std::vector<uint8_t> PictureToPpic(const PixelRows& in) {
  uint32_t size = 40 + static_cast<uint32_t>(in.width) * static_cast<uint32_t>(in.height) * 3;
  std::vector<uint8_t> out = {'P', 'P', 'I', 'C'};
  Put32BE(out, size);
  Put32BE(out, static_cast<uint32_t>(in.width));
  Put32BE(out, static_cast<uint32_t>(in.height));
  Put32BE(out, 32);
  Put32BE(out, 40);
  out.resize(40, 0);
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x = 0; x < in.width; ++x) {
      uint32_t pixel = in.At(x, y);
      out.push_back(static_cast<uint8_t>(Red(pixel)));
      out.push_back(static_cast<uint8_t>(Green(pixel)));
      out.push_back(static_cast<uint8_t>(Blue(pixel)));
    }
  return out;
}

struct DecodedPpic {
  bool ok = false;
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // rows from the top, fourth byte 0
};

inline DecodedPpic PpicToPicture(const std::vector<uint8_t>& data) {
  DecodedPpic result;
  uint64_t length = data.size();
  if (length < 24 || data[0] != 'P' || data[1] != 'P' || data[2] != 'I' || data[3] != 'C') return result;
  if (Get32BE(&data[4]) != length) return result;
  uint64_t width = Get32BE(&data[8]);
  uint64_t height = Get32BE(&data[12]);
  uint64_t offset = Get32BE(&data[20]);
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return result;
  // width * height < 2^62, so the products below are exact.
  if (width * height > length || offset + width * height * 3 > length) return result;
  result.ok = true;
  result.width = static_cast<int32_t>(width);
  result.height = static_cast<int32_t>(height);
  const uint8_t* p = &data[offset];
  for (uint64_t n = 0; n < width * height; ++n, p += 3) result.pixels.push_back(Pixel(p[0], p[1], p[2]));
  return result;
}

}  // namespace data_reference
