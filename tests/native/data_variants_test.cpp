// The fast variants of the colour count, the colour tables and the minimum and maximum search against
// their plain kernels: every width from 1 to 67 and a few large odd sizes, both storage orders, and
// fills that make many ties (bytes 0/1 and 254/255), random pixels, and ramps whose extremes move from
// row to row. Each test stops at its first mismatch and prints the case.
#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "data_image.h"
#include "picture/kernels/minmax.h"
#include "picture/kernels/statistics.h"
#include "variants.h"

namespace {
using data_test::TestImage;

using variants_test::ProcessorHasAvx2;

enum Fill { kLowBytes, kHighBytes, kRandom, kRamp };
const Fill kFills[] = {kLowBytes, kHighBytes, kRandom, kRamp};
const char* FillName(Fill f) {
  return f == kLowBytes ? "0/1" : f == kHighBytes ? "254/255" : f == kRandom ? "random" : "ramp";
}

// The fourth byte is random in every fill: no kernel may look at it.
uint32_t FillPixel(Fill fill, int32_t x, int32_t y, std::mt19937& rng) {
  const uint32_t r = rng();
  switch (fill) {
    case kLowBytes: return r & 0xFF010101u;
    case kHighBytes: return r | 0x00FEFEFEu;
    case kRandom: return r;
    case kRamp: break;
  }
  // Red rises and blue falls down the picture, so most rows move an extreme; green rises along the row;
  // a little noise puts the row extremes at varying columns.
  const uint32_t noise = r & 3;
  const uint32_t red = (static_cast<uint32_t>(y) * 3 + noise) & 0xFF;
  const uint32_t green = (static_cast<uint32_t>(x) + noise) & 0xFF;
  const uint32_t blue = 255 - ((static_cast<uint32_t>(y) * 2 + noise) & 0xFF);
  return (r & 0xFF000000u) | Pixel(red, green, blue);
}

void FillPicture(TestImage& picture, Fill fill, std::mt19937& rng) {
  for (int32_t y = 0; y < picture.height(); ++y)
    for (int32_t x = 0; x < picture.width(); ++x) picture.at(x, y) = FillPixel(fill, x, y, rng);
}

struct Size {
  int32_t width, height;
};

std::vector<Size> Sizes() {
  std::vector<Size> sizes;
  for (int32_t w = 1; w <= 67; ++w) sizes.push_back(Size{w, 1 + w % 5});
  const Size large[] = {{1025, 7}, {4099, 3}, {333, 211}};
  sizes.insert(sizes.end(), large, large + 3);
  return sizes;
}

std::string Case(const char* variant, const Size& s, Fill fill, bool bottomUp) {
  std::ostringstream o;
  o << variant << ", " << s.width << " x " << s.height << ", fill " << FillName(fill) << ", "
    << (bottomUp ? "bottom-up" : "top-down");
  return o.str();
}

// ---- minimum and maximum search ----

const char* const kSearchNames[kMinMaxSearchCount] = {
    "FindAll",    "FindRed",      "FindGreen",   "FindBlue",   "FindSum",
    "FindMinRed", "FindMinGreen", "FindMinBlue", "FindMinSum", "FindMinAll",
    "FindMaxRed", "FindMaxGreen", "FindMaxBlue", "FindMaxSum", "FindMaxAll"};

// Fields preset to values no search produces, so a field written outside a search's subset shows.
MinMaxResults Marked() {
  MinMaxResults r;
  int32_t* fields = reinterpret_cast<int32_t*>(&r);
  for (int i = 0; i < 24; ++i) fields[i] = -1000 - i;
  return r;
}

struct SearchVariant {
  const char* name;
  MinMaxRowFunction rowKernel;  // null: the dispatcher
  bool supported;
};

TEST(MinMaxVariants, EverySearchMatchesThePlainScan) {
  const SearchVariant variants[] = {
      {"rows C", MinMaxRow_C, true},
      {"rows SSE2", MinMaxRow_SSE2, true},
      {"rows AVX2", MinMaxRow_AVX2, ProcessorHasAvx2()},
      {"chosen", nullptr, true},
  };
  std::mt19937 rng(41);
  for (const SearchVariant& variant : variants) {
    if (!variant.supported) continue;
    for (const Size& size : Sizes())
      for (Fill fill : kFills)
        for (bool bottomUp : {true, false}) {
          TestImage picture(size.width, size.height, bottomUp);
          FillPicture(picture, fill, rng);
          const PixelRows rows = picture.rows();
          for (int s = 0; s < kMinMaxSearchCount; ++s) {
            const MinMaxSearch search = static_cast<MinMaxSearch>(s);
            MinMaxResults want = Marked(), got = Marked();
            RunMinMaxSearch_C(search, &rows, want);
            if (variant.rowKernel)
              RunMinMaxSearchByRows(search, &rows, got, variant.rowKernel);
            else
              RunMinMaxSearch(search, &rows, got);
            const int32_t* w = reinterpret_cast<const int32_t*>(&want);
            const int32_t* g = reinterpret_cast<const int32_t*>(&got);
            for (int i = 0; i < 24; ++i)
              if (g[i] != w[i]) {
                ADD_FAILURE() << Case(variant.name, size, fill, bottomUp) << ", " << kSearchNames[s] << ": field "
                              << i << " is " << g[i] << ", plain " << w[i];
                return;
              }
          }
        }
  }
}

TEST(MinMaxVariants, NoPictureGivesTheStartValues) {
  for (int s = 0; s < kMinMaxSearchCount; ++s) {
    const MinMaxSearch search = static_cast<MinMaxSearch>(s);
    MinMaxResults want = Marked(), got = Marked(), chosen = Marked();
    RunMinMaxSearch_C(search, nullptr, want);
    RunMinMaxSearchByRows(search, nullptr, got, MinMaxRow_SSE2);
    RunMinMaxSearch(search, nullptr, chosen);
    EXPECT_EQ(memcmp(&got, &want, sizeof want), 0) << kSearchNames[s];
    EXPECT_EQ(memcmp(&chosen, &want, sizeof want), 0) << kSearchNames[s];
  }
}

// The row kernels alone, on rows allocated to their exact length at every start alignment, so that a
// vector read past the row's end is caught by the address sanitizer.
TEST(MinMaxVariants, RowKernelsMatchThePlainRowAndStayInside) {
  struct RowVariant {
    const char* name;
    MinMaxRowFunction f;
    bool supported;
  };
  const RowVariant variants[] = {{"SSE2", MinMaxRow_SSE2, true}, {"AVX2", MinMaxRow_AVX2, ProcessorHasAvx2()}};
  std::mt19937 rng(42);
  for (const RowVariant& variant : variants) {
    if (!variant.supported) continue;
    for (int32_t width = 0; width <= 67; ++width)
      for (int32_t offset = 0; offset < 4; ++offset)
        for (Fill fill : kFills) {
          std::vector<uint32_t> storage(static_cast<size_t>(offset + width));
          for (int32_t x = 0; x < width; ++x) storage[offset + x] = FillPixel(fill, x, width, rng);
          const uint32_t* row = storage.data() + offset;
          RowExtremes want, got;
          MinMaxRow_C(row, width, &want);
          variant.f(row, width, &got);
          for (int q = 0; q < 4; ++q)
            if (got.max[q] != want.max[q] || got.min[q] != want.min[q]) {
              ADD_FAILURE() << variant.name << ", width " << width << ", offset " << offset << ", fill "
                            << FillName(fill) << ", quantity " << q << ": max " << got.max[q] << " min "
                            << got.min[q] << ", plain max " << want.max[q] << " min " << want.min[q];
              return;
            }
        }
  }
}

// ---- colour statistics ----

TEST(CountColorVariants, MatchThePlainCount) {
  typedef int32_t (*CountFunction)(const PixelRows&, uint32_t);
  const struct {
    const char* name;
    CountFunction f;
    bool supported;
  } variants[] = {{"SSE2", CountColor_SSE2, true},
                  {"AVX2", CountColor_AVX2, ProcessorHasAvx2()},
                  {"chosen", CountColor, true}};
  std::mt19937 rng(44);
  for (const auto& variant : variants) {
    if (!variant.supported) continue;
    for (const Size& size : Sizes())
      for (Fill fill : kFills)
        for (bool bottomUp : {true, false}) {
          TestImage picture(size.width, size.height, bottomUp);
          FillPicture(picture, fill, rng);
          const uint32_t first = picture.at(0, 0) & 0xFFFFFFu;
          const uint32_t last = picture.at(size.width - 1, size.height - 1) & 0xFFFFFFu;
          // Colours that occur (often, with the narrow fills), one that may not, and occurring colours
          // with a top byte set, which match nothing.
          const uint32_t colours[] = {first, last, 0x000000u, 0x010101u, 0xFEFFFEu, 0x123456u,
                                      first | 0x01000000u, last | 0xFF000000u};
          for (uint32_t colour : colours) {
            const int32_t want = CountColor_C(picture.rows(), colour), got = variant.f(picture.rows(), colour);
            if (got != want) {
              ADD_FAILURE() << Case(variant.name, size, fill, bottomUp) << ", colour " << std::hex << colour
                            << std::dec << ": " << got << ", plain " << want;
              return;
            }
          }
        }
  }
}

// Identity, inverting and random tables, each channel its own, into targets pre-filled with a pattern
// so that an unwritten pixel shows.
TEST(TransformColorsVariants, MatchThePlainPixels) {
  typedef bool (*TransformFunction)(const PixelRows&, const uint8_t*, const uint8_t*, const uint8_t*,
                                    const PixelRows&);
  const struct {
    const char* name;
    TransformFunction f;
  } variants[] = {{"wide", TransformColors_Wide}, {"chosen", TransformColors}};
  std::mt19937 rng(45);
  std::vector<uint8_t> identity(256), inverse(256);
  for (int v = 0; v < 256; ++v) {
    identity[v] = static_cast<uint8_t>(v);
    inverse[v] = static_cast<uint8_t>(255 - v);
  }
  const std::vector<uint8_t> red = data_test::RandomBytes(rng, 256), green = data_test::RandomBytes(rng, 256),
                             blue = data_test::RandomBytes(rng, 256);
  const std::vector<uint8_t>* tables[][3] = {
      {&identity, &identity, &identity}, {&inverse, &identity, &red}, {&red, &green, &blue}};
  for (const auto& variant : variants)
    for (const Size& size : Sizes())
      for (Fill fill : kFills)
        for (bool bottomUp : {true, false}) {
          TestImage picture(size.width, size.height, bottomUp);
          FillPicture(picture, fill, rng);
          for (size_t t = 0; t < sizeof tables / sizeof tables[0]; ++t) {
            const uint8_t* r = tables[t][0]->data();
            const uint8_t* g = tables[t][1]->data();
            const uint8_t* b = tables[t][2]->data();
            TestImage want(size.width, size.height, !bottomUp, 0x5A5A5A5Au);
            TestImage got(size.width, size.height, !bottomUp, 0xA5A5A5A5u);
            ASSERT_TRUE(TransformColors_C(picture.rows(), r, g, b, want.rows()));
            ASSERT_TRUE(variant.f(picture.rows(), r, g, b, got.rows()));
            for (int32_t y = 0; y < size.height; ++y)
              for (int32_t x = 0; x < size.width; ++x)
                if (got.at(x, y) != want.at(x, y)) {
                  ADD_FAILURE() << Case(variant.name, size, fill, bottomUp) << ", tables " << t << ": pixel (" << x
                                << ", " << y << ") is " << std::hex << got.at(x, y) << ", plain " << want.at(x, y);
                  return;
                }
            if (!got.PaddingIntact()) {
              ADD_FAILURE() << Case(variant.name, size, fill, bottomUp) << ": wrote past a row";
              return;
            }
          }
        }
}

}  // namespace
