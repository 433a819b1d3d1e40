// The fast variants of the colour adjustment kernels against their plain kernels: every width from 1
// to 67 and a few large odd sizes, both storage orders, pixel fills of bytes 0/1, 254/255, random words
// and grey pixels (whose luminance sums sit right at whole numbers), targets pre-filled with a word no
// kernel writes. Each comparison stops at its first difference and prints the case.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/kernels/adjust.h"
#include "tests/reference/geometry_image.h"
#include "variants.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using variants_test::Fast;
using variants_test::ProcessorHasAvx2;

const uint32_t kUnwritten = 0xA5C3E10Fu;

enum Fill { kLowBytes, kHighBytes, kRandom, kGrey };
// The tests pick from this array with run % 4, so its order decides which fill meets which storage
// order.
const Fill kFills[] = {kLowBytes, kHighBytes, kRandom, kGrey};
const char* FillName(Fill f) {
  return f == kLowBytes ? "0/1" : f == kHighBytes ? "254/255" : f == kRandom ? "random" : "grey";
}

// The same arguments give the same picture. Words are drawn in the order of image.pixels, one per
// pixel whatever the fill, so bottomUp does not change the stored words, only the order the
// picture is created with.
Image Filled(int32_t width, int32_t height, Fill fill, bool bottomUp, uint32_t seed) {
  Image image(width, height, 0, bottomUp);
  std::mt19937 random(seed);
  for (uint32_t& p : image.pixels) {
    const uint32_t r = random();
    switch (fill) {
      case kLowBytes: p = r & 0x01010101u; break;
      // Setting the upper seven bits of every byte leaves just the lowest one random, giving 254
      // or 255.
      case kHighBytes: p = r | 0xFEFEFEFEu; break;
      case kRandom: p = r; break;
      // The low byte is copied into the three colour channels, for example 0x80 becomes 0x808080.
      // The fourth byte stays random, so a kernel that lets it leak into its result is noticed.
      case kGrey: p = (r & 0xFF000000u) | (r & 0xFF) * 0x010101u; break;
    }
  }
  return image;
}

struct Size {
  int32_t width, height;
};

std::vector<Size> Sizes() {
  std::vector<Size> sizes;
  // Heights cycle through 1 to 5, for example width 4 gives 5 rows and width 5 gives 1. Every
  // count of pixels left over after whole vectors of 4 or 8 pixels occurs many times, also in
  // pictures of a single row.
  for (int32_t w = 1; w <= 67; ++w) sizes.push_back(Size{w, 1 + w % 5});
  const Size large[] = {{1025, 7}, {333, 211}, {67, 131}};
  // The end pointer states the length of large by hand, so adding or removing a size there means
  // changing the 3 as well.
  sizes.insert(sizes.end(), large, large + 3);
  return sizes;
}

// An empty variant is allowed and leaves the underscore behind, as in "MapWords_ on 5 x 1".
std::string Describe(const char* kernel, const char* variant, const Size& s, Fill fill, bool bottomUp) {
  std::ostringstream o;
  o << kernel << "_" << variant << " on " << s.width << " x " << s.height << ", fill " << FillName(fill) << ", "
    << (bottomUp ? "bottom-up" : "top-down");
  return o.str();
}

// The tables of each adjustment for a spread of parameters, named.
struct NamedTables {
  std::string name;
  ChannelTables tables;
};

// The collection is rebuilt on each call and holds complete tables, so a test can use them without
// knowing which adjustment produced them. The names are more than labels: one test recognises the
// wrapping brightness case by how its name begins.
std::vector<NamedTables> AdjustmentTables() {
  std::vector<NamedTables> all;
  auto add = [&](const std::string& name, void (*make)(const double*, ChannelTables*), const double* p) {
    NamedTables t;
    std::ostringstream o;
    // Numbers take the stream's default format, so 300 prints as "300" and 1e300 as "1e+300". The
    // prefix test on "linear(300" relies on this.
    o << name << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    t.name = o.str();
    make(p, &t.tables);
    all.push_back(t);
  };
  auto custom = [](const double* p, ChannelTables* t) { CustomTables(p[0], p[1], t); };
  auto contrast = [](const double* p, ChannelTables* t) { ContrastTables(p[0], p[1], p[2], t); };
  auto absolute = [](const double* p, ChannelTables* t) { BrightnessAbsoluteTables(p[0], p[1], p[2], t); };
  auto linear = [](const double* p, ChannelTables* t) { BrightnessLinearTables(p[0], p[1], p[2], t); };
  // Only the first two numbers reach CustomTables. The third is there because add prints and
  // passes three for every adjustment.
  const double customs[][3] = {{1.25, -16, 0}, {1, 0, 0}, {0.5, 10.25, 0}, {-1, 255, 0}, {2.7, -100, 0},
                               {0.3333333333333333, 0.5, 0}, {1e300, -1e300, 0}, {40, -5000, 0}};
  const double contrasts[][3] = {{0.25, 0.25, 0.25}, {0, 0, 0}, {-1, 1, 0.37}, {-2.5, 10, -0.001}, {0.1, 0.2, 0.3}};
  const double absolutes[][3] = {{20, 20, 20}, {-10.5, 0, 300}, {0.999, -0.999, 1e20}};
  const double linears[][3] = {{40, 40, 40}, {51, -51, 0}, {255, -255, 127.5}, {300, -1000, 1e10}, {-17.3, 99.9, 3}};
  for (const auto& p : customs) add("custom", custom, p);
  for (const auto& p : contrasts) add("contrast", contrast, p);
  for (const auto& p : absolutes) add("absolute", absolute, p);
  for (const auto& p : linears) add("linear", linear, p);
  // These bounds go straight to LevelTable without a histogram, including the extremes: the full
  // range, bounds that coincide at 100 and at 0, and a range one level wide at the top.
  const LevelBounds levels[] = {{0, 255}, {3, 250}, {17, 200}, {100, 100}, {0, 0}, {254, 255}};
  for (const LevelBounds& b : levels) {
    NamedTables t;
    t.name = "level " + std::to_string(b.low) + " .. " + std::to_string(b.high);
    LevelTable(b, t.tables.red);
    LevelTable(b, t.tables.green);
    LevelTable(b, t.tables.blue);
    all.push_back(t);
  }
  return all;
}

// The entry a fitted line gives.
uint32_t LineEntry(const ChannelLines& lines, int channel, int c) {
  const int64_t v = (static_cast<int64_t>(lines.slope[channel]) * c + lines.offset[channel]) >> lines.shift;
  return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint32_t>(v);
}

TEST(AdjustVariants, FittedLinesGiveEveryTableEntry) {
  const std::vector<NamedTables> all = AdjustmentTables();
  for (const NamedTables& t : all) {
    ChannelLines lines;
    const bool wraps = t.name.find("linear(300") == 0;  // a brightness step that wraps is no line
    // This works in both directions: every listed table must be fitted, except the wrapping one,
    // which must be refused. A fit reported for that one would fail here before its lines are
    // used.
    ASSERT_EQ(!wraps, FitLines(t.tables, &lines)) << t.name;
    if (wraps) continue;
    // Channel 0 is blue, 1 green and 2 red in the slope and offset arrays; this list has to keep
    // that order.
    const uint8_t* tables[3] = {t.tables.blue, t.tables.green, t.tables.red};
    for (int channel = 0; channel < 3; ++channel) {
      const int32_t slope = lines.slope[channel];
      // Without its seven lowest bits the slope must fit a signed 16-bit number, which keeps the
      // slope itself within -4194304 to 4194303.
      ASSERT_TRUE((slope >> 7) >= -32768 && (slope >> 7) <= 32767) << t.name;
      for (int c = 0; c < 256; ++c) {
        // The sum must also stay within 32 bits for every level. LineEntry would hide a violation
        // because it calculates in 64 bits, so the limit is asserted on its own, before the entry
        // is compared.
        ASSERT_LE(std::abs(static_cast<int64_t>(slope) * c + lines.offset[channel]), int64_t{INT32_MAX}) << t.name;
        ASSERT_EQ(tables[channel][c], LineEntry(lines, channel, c)) << t.name << ", channel " << channel << ", c " << c;
      }
    }
  }
  // Random parameters of every adjustment within their useful ranges: nearly all tables are lines.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  int fitted = 0, tried = 0;
  // Each adjustment gets 100 of the 400 rounds. The brightness steps in the last case stay within
  // -255 to 255, so none of them wraps.
  for (int i = 0; i < 400; ++i) {
    ChannelTables t;
    switch (i % 4) {
      case 0: CustomTables(unit(random) * 4 - 2, unit(random) * 400 - 200, &t); break;
      case 1: ContrastTables(unit(random) * 4 - 2, unit(random) * 2 - 1, unit(random) * 8 - 1, &t); break;
      case 2: BrightnessAbsoluteTables(unit(random) * 600 - 300, unit(random) * 20 - 10, unit(random), &t); break;
      case 3: BrightnessLinearTables(unit(random) * 510 - 255, unit(random) * 510 - 255, unit(random) * 100, &t); break;
    }
    ChannelLines lines;
    ++tried;
    // A refused table is no error here, it only lowers the count. Every table that is accepted
    // must still be reproduced exactly in all 256 entries of each channel.
    if (!FitLines(t, &lines)) continue;
    ++fitted;
    const uint8_t* tables[3] = {t.blue, t.green, t.red};
    for (int channel = 0; channel < 3; ++channel)
      for (int c = 0; c < 256; ++c) ASSERT_EQ(tables[channel][c], LineEntry(lines, channel, c)) << "case " << i;
  }
  // Integer arithmetic makes the bound 400 * 98 / 100 = 392, so at most 8 tables may be refused.
  EXPECT_GE(fitted, tried * 98 / 100);
}

TEST(AdjustVariants, MappedLinesAndWordTablesMatchThePlainKernel) {
  const std::vector<NamedTables> all = AdjustmentTables();
  int run = 0;
  for (const NamedTables& t : all) {
    ChannelLines lines;
    const bool fits = FitLines(t.tables, &lines);
    for (const Size& size : Sizes()) {
      // Fill and storage order both follow run: kLowBytes and kRandom come with bottomUp true,
      // kHighBytes and kGrey with false. There are 70 sizes per table, and 70 % 4 = 2, so a given
      // size meets a different fill with the next table.
      const Fill fill = kFills[run % 4];
      const bool bottomUp = run++ % 2 == 0;
      // The counter has already moved on, so the seed is one more than the number that chose the
      // fill, and it is new for each picture.
      const Image source = Filled(size.width, size.height, fill, bottomUp, run);
      Image expected(size.width, size.height, kUnwritten);
      MapChannels_C(source.rows(), expected.rows(), t.tables);
      // The target gets the opposite storage order to the source, so the kernel has to step
      // through the two pictures in different directions.
      Image words(size.width, size.height, kUnwritten, !bottomUp);
      MapWords(source.rows(), words.rows(), t.tables);
      ASSERT_EQ("", FirstMismatch(expected, words)) << t.name << ", " << Describe("MapWords", "", size, fill, bottomUp);
      // MapLines takes only the lines, so it can run just for tables that FitLines accepted.
      // MapWords works from the tables themselves and has been checked for all of them by now.
      if (!fits) continue;
      for (const auto& variant : Fast(MapLines_SSE2, MapLines_AVX2)) {
        Image actual(size.width, size.height, kUnwritten, !bottomUp);
        variant.function(source.rows(), actual.rows(), lines);
        ASSERT_EQ("", FirstMismatch(expected, actual)) << t.name << ", "
                                                       << Describe("MapLines", variant.name, size, fill, bottomUp);
      }
    }
  }
}

TEST(AdjustVariants, MapChannelsMatchesThePlainKernelOnLargePictures) {
  // Large enough to fit lines; the wrapping brightness takes the word tables.
  const std::vector<NamedTables> all = AdjustmentTables();
  // One source serves all tables. Its width of 129 is a multiple of 8 plus one, which leaves a
  // single pixel after the whole vectors in each row.
  const Image source = Filled(129, 37, kRandom, true, 8);
  for (const NamedTables& t : all) {
    Image expected(129, 37, kUnwritten);
    MapChannels_C(source.rows(), expected.rows(), t.tables);
    // These entry points receive the tables rather than fitted lines, so the choice between lines
    // and word tables is part of what is compared.
    for (const auto& variant : Fast(MapChannels_SSE2, MapChannels_AVX2)) {
      Image actual(129, 37, kUnwritten);
      variant.function(source.rows(), actual.rows(), t.tables);
      EXPECT_EQ("", FirstMismatch(expected, actual)) << t.name << ", MapChannels_" << variant.name;
    }
  }
}

TEST(AdjustVariants, InvertRectMatchesThePlainKernel) {
  struct Rect {
    int32_t left, top, width, height;
  };
  int run = 0;
  for (const Size& size : Sizes()) {
    // The whole picture, inner parts with odd edges, parts outside on every side, and empty ones.
    const Rect rects[] = {{0, 0, size.width, size.height},
                          {1, 1, size.width - 2, size.height - 1},
                          {size.width / 3, 0, size.width / 2 + 1, size.height},
                          {-5, -2, size.width + 9, size.height + 7},
                          {size.width - 3, size.height - 1, 50, 50},
                          {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                          {2, 0, 0, size.height},
                          {0, 0, size.width, -1}};
    // Narrow pictures turn some of these into other cases: at width 1 the second has width -1 and
    // at width 2 it has width 0, so both are empty, and the fifth starts left of the picture below
    // width 3. With eight rectangles per size and four fills, each rectangle always meets the same
    // fill.
    for (const Rect& r : rects) {
      const Fill fill = kFills[run % 4];
      const bool bottomUp = run++ % 2 == 0;
      const Image source = Filled(size.width, size.height, fill, bottomUp, run);
      // The plain kernel clips as well, so expected keeps kUnwritten outside the rectangle and the
      // variants are held to leaving those pixels alone.
      Image expected(size.width, size.height, kUnwritten);
      InvertRect_C(source.rows(), expected.rows(), r.left, r.top, r.width, r.height);
      for (const auto& variant : Fast(InvertRect_SSE2, InvertRect_AVX2)) {
        Image actual(size.width, size.height, kUnwritten, !bottomUp);
        variant.function(source.rows(), actual.rows(), r.left, r.top, r.width, r.height);
        ASSERT_EQ("", FirstMismatch(expected, actual))
            << "rectangle " << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ", "
            << Describe("InvertRect", variant.name, size, fill, bottomUp);
      }
    }
  }
}

TEST(AdjustVariants, LargeTargetsStreamFromAnyAlignment) {
  // Targets of 16 MiB and more are streamed from the first aligned pixel of each row (or of the
  // rectangle in it). Rows of 2045 pixels start at every alignment in turn; rows of 5 pixels are often
  // too short to reach one.
  ChannelTables tables;
  // Three different parameters give each channel its own table, so mixed up channels would be
  // seen.
  ContrastTables(0.25, -0.5, 1.5, &tables);
  ChannelLines lines;
  ASSERT_TRUE(FitLines(tables, &lines));
  // At 4 bytes per pixel these take 16883520 and 16800000 bytes, just over 16 MiB = 16777216. Rows
  // are 8180 and 20 bytes long; both leave 20 after division by 32, so successive row starts pass
  // through all eight pixel positions in a 32-byte block. Changing a size must keep both
  // properties.
  const Size sizes[] = {{2045, 2064}, {5, 840000}};
  for (const Size& size : sizes) {
    const Image source = Filled(size.width, size.height, kRandom, true, 9);
    Image expected(size.width, size.height, kUnwritten);
    MapChannels_C(source.rows(), expected.rows(), tables);
    for (const auto& variant : Fast(MapLines_SSE2, MapLines_AVX2)) {
      Image actual(size.width, size.height, kUnwritten, false);
      variant.function(source.rows(), actual.rows(), lines);
      ASSERT_EQ("", FirstMismatch(expected, actual)) << Describe("MapLines", variant.name, size, kRandom, false);
    }
    // The second rectangle starts at column 1 and row 3 and leaves two columns and two rows free
    // at the far edges, so writes beyond either end of a row are caught. In the 5 pixel rows it is
    // only 2 pixels wide.
    const int32_t rects[][4] = {{0, 0, size.width, size.height}, {1, 3, size.width - 3, size.height - 5}};
    for (const auto& r : rects) {
      Image expectedRect(size.width, size.height, kUnwritten);
      InvertRect_C(source.rows(), expectedRect.rows(), r[0], r[1], r[2], r[3]);
      for (const auto& variant : Fast(InvertRect_SSE2, InvertRect_AVX2)) {
        Image actual(size.width, size.height, kUnwritten, false);
        variant.function(source.rows(), actual.rows(), r[0], r[1], r[2], r[3]);
        ASSERT_EQ("", FirstMismatch(expectedRect, actual))
            << "rectangle from " << r[0] << ", " << r[1] << ", " << Describe("InvertRect", variant.name, size, kRandom, false);
      }
    }
  }
}

TEST(AdjustVariants, LuminanceHistogramsMatchThePlainKernel) {
  std::vector<Size> sizes = Sizes();
  sizes.push_back(Size{1031, 519});
  int run = 0;
  for (const Size& size : sizes)
    for (Fill fill : kFills) {
      const bool bottomUp = run++ % 2 == 0;
      const Image source = Filled(size.width, size.height, fill, bottomUp, run);
      uint32_t expected[256], start[256];
      // Every level except 0 starts with its own non-zero count, so a variant that clears or
      // overwrites the histogram instead of adding to it gives different totals. The start values
      // are kept because the plain kernel changes expected in place.
      for (int v = 0; v < 256; ++v) start[v] = expected[v] = static_cast<uint32_t>(v * 7919u);  // added to
      LuminanceHistogram_C(source.rows(), expected);
      for (const auto& variant : Fast(LuminanceHistogram_SSE2, LuminanceHistogram_AVX2)) {
        uint32_t actual[256];
        // Each variant needs a fresh copy, otherwise the counts of the one before it would be
        // included.
        for (int v = 0; v < 256; ++v) actual[v] = start[v];
        variant.function(source.rows(), actual);
        for (int v = 0; v < 256; ++v)
          ASSERT_EQ(expected[v], actual[v]) << "level " << v << ", "
                                            << Describe("LuminanceHistogram", variant.name, size, fill, bottomUp);
      }
    }
}

}  // namespace
