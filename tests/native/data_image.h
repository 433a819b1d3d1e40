// A pixel buffer for kernel tests: rows stored bottom-up like a DIB (or top-down with a negative
// rowBytes), each row followed by padding words that hold a marker, so a kernel that steps rows
// wrongly or writes past a row shows up.
#pragma once
#include <stdint.h>

#include <random>
#include <vector>

#include "picture/rows.h"

namespace data_test {

class TestImage {
 public:
  static constexpr uint32_t kPadding = 0xDEADBEEFu;

  TestImage(int32_t width, int32_t height, bool bottomUp = true, uint32_t fill = 0x5A5A5A5Au)
      : width_(width), height_(height), stride_(width + 2), bottomUp_(bottomUp),
        words_(static_cast<size_t>(stride_) * height, kPadding) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) at(x, y) = fill;
  }

  PixelRows rows() {
    uint8_t* base = reinterpret_cast<uint8_t*>(words_.data());
    int32_t rowBytes = stride_ * 4;
    if (bottomUp_) return PixelRows{base + static_cast<size_t>(height_ - 1) * rowBytes, rowBytes, width_, height_};
    return PixelRows{base, -rowBytes, width_, height_};
  }

  // Image row 0 is the top row in either storage order.
  uint32_t& at(int32_t x, int32_t y) {
    int32_t stored = bottomUp_ ? height_ - 1 - y : y;
    return words_[static_cast<size_t>(stored) * stride_ + x];
  }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Random channels within lo ... hi and a random fourth byte.
  void Randomize(std::mt19937& rng, int lo = 0, int hi = 255) {
    std::uniform_int_distribution<int> channel(lo, hi), fourth(0, 255);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x)
        at(x, y) = (static_cast<uint32_t>(fourth(rng)) << 24) | Pixel(channel(rng), channel(rng), channel(rng));
  }

  bool PaddingIntact() const {
    for (int32_t s = 0; s < height_; ++s)
      for (int32_t x = width_; x < stride_; ++x)
        if (words_[static_cast<size_t>(s) * stride_ + x] != kPadding) return false;
    return true;
  }

 private:
  int32_t width_, height_, stride_;
  bool bottomUp_;
  std::vector<uint32_t> words_;
};

inline std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t count) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(rng));
  return bytes;
}

}  // namespace data_test
