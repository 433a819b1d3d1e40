// Pictures in plain memory for the filter tests: bottom-up like a host DIB or top-down (negative
// rowBytes), with one spare word at the end of every row so that a write past a row shows up.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

#include "picture/rows.h"

namespace filters_test {

const uint32_t kFill = 0xA53C5AC3u;  // an unwritten pixel
const uint32_t kOtherFill = 0x3CA5C35Au;

class Picture {
 public:
  Picture(int width, int height, bool bottomUp = true, uint32_t fill = kFill)
      : width_(width), height_(height), stride_(width + 1), words_(static_cast<size_t>(stride_) * height, fill) {
    rows_.width = width;
    rows_.height = height;
    if (bottomUp) {
      rows_.top = reinterpret_cast<uint8_t*>(words_.data() + static_cast<size_t>(stride_) * (height - 1));
      rows_.rowBytes = stride_ * 4;
    } else {
      rows_.top = reinterpret_cast<uint8_t*>(words_.data());
      rows_.rowBytes = -stride_ * 4;
    }
  }
  const PixelRows& rows() const { return rows_; }
  uint32_t& at(int x, int y) { return rows_.At(x, y); }
  uint32_t at(int x, int y) const { return rows_.At(x, y); }
  int width() const { return width_; }
  int height() const { return height_; }

  void Fill(uint32_t word) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) at(x, y) = word;
  }
  void Randomise(std::mt19937& rng, bool withFourth = true) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) at(x, y) = withFourth ? rng() : rng() & 0xFFFFFFu;
  }
  // The spare word after each row still holds the fill it was made with.
  bool SpareUntouched(uint32_t fill = kFill) const {
    for (int y = 0; y < height_; ++y)
      if (words_[static_cast<size_t>(y) * stride_ + width_] != fill) return false;
    return true;
  }
  // Pixels as they would be in a picture of the same size and contents, for comparing.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> p;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) p.push_back(at(x, y));
    return p;
  }

 private:
  int width_, height_, stride_;
  std::vector<uint32_t> words_;
  PixelRows rows_;
};

// First differing pixel of two pictures of the same size, as text; empty when they are equal.
inline std::string FirstDifference(const Picture& expected, const Picture& actual) {
  char text[128];
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      if (expected.at(x, y) != actual.at(x, y)) {
        snprintf(text, sizeof text, "(%d, %d): expected %08X, got %08X", x, y, expected.at(x, y), actual.at(x, y));
        return text;
      }
  return std::string();
}

// Odd and small sizes, the sizes where edge handling goes wrong.
inline std::vector<std::pair<int, int>> TestSizes() {
  return {{1, 1}, {2, 2}, {3, 1}, {1, 7}, {5, 5}, {7, 3}, {17, 13}, {33, 9}, {67, 5}, {101, 23}};
}

}  // namespace filters_test
