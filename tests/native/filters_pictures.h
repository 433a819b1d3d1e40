// Pictures in plain memory for the filter tests: bottom-up like a host DIB or top-down (negative
// rowBytes), with one spare word at the end of every row so that a write past a row shows up.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

#include "picture/kernels/support.h"
#include "picture/rows.h"
#include "variants.h"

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

// ---- comparing the fast variants with the plain kernels ----

// A fast variant of a kernel, and whether this processor can run it.
template <typename Function>
struct Variant {
  const char* name;
  Function function;
  bool supported;
};

// The processor's own answer, whatever YVK_PLAIN_KERNELS says: the tests run every variant it can.
using variants_test::ProcessorHasAvx2;

// Source contents: every byte 0 or 1, every byte 254 or 255, or random; the fourth byte too.
enum SourceFill { kLowBytes, kHighBytes, kRandomBytes };
const SourceFill kSourceFills[] = {kLowBytes, kHighBytes, kRandomBytes};
inline const char* FillName(SourceFill f) { return f == kLowBytes ? "0/1" : f == kHighBytes ? "254/255" : "random"; }

inline void FillSource(Picture& p, SourceFill fill, std::mt19937& rng) {
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const uint32_t r = rng();
      p.at(x, y) = fill == kLowBytes ? r & 0x01010101u : fill == kHighBytes ? r | 0xFEFEFEFEu : r;
    }
}

// Every width from 1 to 67 (heights 1 to 4), then large odd sizes; the first of those is big enough for
// the streaming stores of the vector variants.
inline std::vector<std::pair<int, int>> VariantSizes() {
  std::vector<std::pair<int, int>> sizes;
  for (int w = 1; w <= 67; ++w) sizes.push_back({w, 1 + w % 4});
  sizes.push_back({1031, 1021});
  sizes.push_back({4099, 3});
  sizes.push_back({257, 129});
  return sizes;
}
inline bool LargeSize(int width, int height) { return width * height > 4096; }

// Rectangles over a picture: the whole of it, a random part, the last column, one row, an empty one.
inline std::vector<PixelRect> VariantRects(int width, int height, std::mt19937& rng) {
  std::vector<PixelRect> rects;
  rects.push_back({0, 0, width, height});
  const int x0 = static_cast<int>(rng() % width), y0 = static_cast<int>(rng() % height);
  rects.push_back({x0, y0, x0 + 1 + static_cast<int>(rng() % (width - x0)),
                   y0 + 1 + static_cast<int>(rng() % (height - y0))});
  rects.push_back({width - 1, 0, width, height});
  rects.push_back({0, height / 2, width, height / 2 + 1});
  rects.push_back({width / 2, 0, width / 2, height});
  return rects;
}

inline std::string RectText(const PixelRect& r) {
  char text[64];
  snprintf(text, sizeof text, "rect %d,%d-%d,%d", r.x0, r.y0, r.x1, r.y1);
  return text;
}

// Calls check(source, rect, large, what) for every variant size, fill and rectangle: on the large
// sizes only random bytes and the first two rectangles. what names the case. Stops at the first fatal
// failure.
template <typename Check>
void ForVariantRects(std::mt19937& rng, Check check) {
  for (auto size : VariantSizes()) {
    const int w = size.first, h = size.second;
    const bool large = LargeSize(w, h);
    for (SourceFill fill : kSourceFills) {
      if (large && fill != kRandomBytes) continue;
      Picture source(w, h, rng() & 1);
      FillSource(source, fill, rng);
      std::vector<PixelRect> rects = VariantRects(w, h, rng);
      if (large) rects.resize(2);
      for (const PixelRect& rect : rects) {
        check(source, rect, large,
              std::to_string(w) + "x" + std::to_string(h) + " " + FillName(fill) + " " + RectText(rect));
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Runs the plain kernel and a variant into targets pre-filled with two different words, one pair per
// fill (every byte of the two words differs), so that a byte the variant leaves unwritten, or writes
// where the plain kernel does not, shows as a difference. Returns the first difference, or "".
template <typename Plain, typename Fast>
std::string CompareOnBothFills(int width, int height, Plain plain, Fast fast) {
  for (uint32_t fill : {kFill, kOtherFill}) {
    Picture expected(width, height, true, fill), actual(width, height, fill == kFill, fill);
    plain(expected.rows());
    fast(actual.rows());
    const std::string d = FirstDifference(expected, actual);
    if (!d.empty()) return d + (fill == kFill ? " (first fill)" : " (second fill)");
    if (!actual.SpareUntouched(fill)) return "wrote past the end of a row";
  }
  return "";
}

}  // namespace filters_test
