// Colour adjustment kernels against per-pixel transcriptions, plus the documented values.
#include "picture/kernels/adjust.h"

#include <gtest/gtest.h>
#include <math.h>

#include "tests/reference/adjust.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using geometry_reference::RandomImage;

// A skipped pixel keeps this word. Its fourth byte is non-zero, so it also differs from a mapped
// pixel, whose fourth byte is expected to be zero.
const uint32_t kUnwritten = 0xA5C3E10Fu;

struct Size {
  int32_t width, height;
};
const Size kSizes[] = {{1, 1}, {2, 3}, {7, 5}, {41, 27}};

// The target gets the source's dimensions and starts as kUnwritten, so every pixel the caller
// compares has to come from MapChannels itself.
Image Mapped(Image& source, const ChannelTables& tables) {
  Image target(source.width, source.height, kUnwritten);
  MapChannels(source.rows(), target.rows(), tables);
  return target;
}

// Each case is evaluated twice from the same parameters: once pixel by pixel in the reference,
// once by filling 256-entry tables and looking every channel up in them. The cases go past the
// useful range on purpose, with huge values and NAN, because the tables must agree with the
// reference there too.
TEST(PointOperations, MatchPerPixelEvaluation) {
  namespace ref = geometry_reference;
  // Each case builds the tables and the reference result for the same parameters.
  struct Case {
    const char* name;
    double p[3];
    // This is a plain function pointer, so the lambdas below must not capture anything; one with a
    // capture would no longer convert.
    void (*tables)(const double*, ChannelTables*);
    Image (*reference)(const PixelRows&, const double*);
  };
  // The custom adjustment reads only p[0] and p[1]. Its cases leave p[2] out, and aggregate
  // initialisation makes it 0, which matters only for the failure message.
  auto custom = [](const double* p, ChannelTables* t) { CustomTables(p[0], p[1], t); };
  auto customRef = [](const PixelRows& s, const double* p) { return ref::ChangeCustom(s, p[0], p[1]); };
  auto contrast = [](const double* p, ChannelTables* t) { ContrastTables(p[0], p[1], p[2], t); };
  auto contrastRef = [](const PixelRows& s, const double* p) { return ref::ChangeContrast(s, p[0], p[1], p[2]); };
  auto absolute = [](const double* p, ChannelTables* t) { BrightnessAbsoluteTables(p[0], p[1], p[2], t); };
  auto absoluteRef = [](const PixelRows& s, const double* p) {
    return ref::ChangeBrightnessAbsolute(s, p[0], p[1], p[2]);
  };
  auto linear = [](const double* p, ChannelTables* t) { BrightnessLinearTables(p[0], p[1], p[2], t); };
  auto linearRef = [](const PixelRows& s, const double* p) {
    return ref::ChangeBrightnessLinear(s, p[0], p[1], p[2]);
  };
  const Case cases[] = {
      {"custom", {1, 0}, custom, customRef},
      {"custom", {0.5, 10.25}, custom, customRef},
      {"custom", {-1, 255}, custom, customRef},
      {"custom", {2.7, -100}, custom, customRef},
      {"custom", {1e300, -1e300}, custom, customRef},
      {"custom", {NAN, 0}, custom, customRef},
      {"contrast", {0, 0, 0}, contrast, contrastRef},
      {"contrast", {-1, 1, 0.37}, contrast, contrastRef},
      {"contrast", {-2.5, 10, -0.001}, contrast, contrastRef},
      {"absolute", {-10.5, 0, 300}, absolute, absoluteRef},
      {"absolute", {-300, 0.999, 1e20}, absolute, absoluteRef},
      {"linear", {51, -51, 0}, linear, linearRef},
      {"linear", {255, -255, 127.5}, linear, linearRef},
      {"linear", {300, -1000, 1e10}, linear, linearRef},
      {"linear", {1e30, -1e30, NAN}, linear, linearRef},
  };
  for (const Case& c : cases)
    for (const Size& size : kSizes) {
      // The seed depends on the size alone, so a failing case gets the same picture on the next
      // run. For 7x5 it is 7 * 3 + 5 = 26.
      Image source = RandomImage(size.width, size.height, size.width * 3 + size.height);
      ChannelTables tables;
      c.tables(c.p, &tables);
      EXPECT_EQ("", FirstMismatch(c.reference(source.rows(), c.p), Mapped(source, tables)))
          << c.name << "(" << c.p[0] << ", " << c.p[1] << ", " << c.p[2] << ") on " << size.width << "x"
          << size.height;
    }
}

// One table object is refilled by each call, so every check belongs to the call directly above it
// and must stay before the next one.
TEST(PointOperations, GiveTheDocumentedValues) {
  ChannelTables t;
  struct Check {
    const char* what;
    int in, out;
  };
  CustomTables(1, 0, &t);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(c, t.red[c]);
  ContrastTables(0, 0, 0, &t);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(c, t.blue[c]);
  // At -1 all contrast is gone and every level lands on the same value, 127.
  ContrastTables(-1, -1, -1, &t);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(127, t.green[c]);
  ContrastTables(1, 1, 1, &t);
  EXPECT_EQ(255, t.red[200]);
  EXPECT_EQ(0, t.red[50]);
  // The result is truncated after the addition: 100 - 10.5 = 89.5 gives 89, while 5 - 10.5 is
  // negative and is limited to 0.
  BrightnessAbsoluteTables(-10.5, -10.5, -10.5, &t);
  EXPECT_EQ(0, t.red[5]);
  EXPECT_EQ(89, t.red[100]);
  // A positive step lifts black by its full amount and keeps white at 255. A negative one keeps
  // black at 0 and lowers white, here to 255 - 51 = 204.
  BrightnessLinearTables(51, -51, 0, &t);
  EXPECT_EQ(51, t.red[0]);
  EXPECT_EQ(255, t.red[255]);
  EXPECT_EQ(204, t.green[255]);
  EXPECT_EQ(0, t.green[0]);
  // Outside -255 .. 255 the values wrap instead of being limited: 300 maps 0 to 300 mod 256.
  BrightnessLinearTables(300, 300, 300, &t);
  EXPECT_EQ(300 % 256, t.red[0]);
}

TEST(PointOperations, WriteFourthByteZero) {
  // The source has 0xFF in its fourth byte and the tables are the identity, so the only change
  // left to see is that byte being cleared.
  Image source(3, 1, 0xFF102030u);
  ChannelTables t;
  CustomTables(1, 0, &t);
  Image target = Mapped(source, t);
  for (uint32_t p : target.pixels) EXPECT_EQ(0x00102030u, p);
}

TEST(InvertRect, WritesOnlyTheClippedRectangle) {
  struct Rect {
    int32_t left, top, width, height;
  };
  // Clipping cases: {-3, -2, 5, 4} ends at column 2 and row 2, so only the top left 2x2 pixels
  // remain. The INT32_MAX rectangle has a right edge that does not fit 32 bits. The INT32_MIN one
  // ends at -1, before the picture begins. Zero or negative extents select nothing.
  const Rect rects[] = {
      {0, 0, 1000, 1000}, {1, 1, 2, 2},  {-3, -2, 5, 4},   {4, 2, 100, 100}, {2, 1, 0, 3},
      {2, 1, 3, -1},      {-5, -5, 2, 2}, {INT32_MAX, 0, INT32_MAX, 5},       {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
  };
  for (const Size& size : kSizes)
    for (const Rect& r : rects) {
      // The cast makes the sum unsigned; with left at INT32_MAX a signed addition would overflow.
      Image source = RandomImage(size.width, size.height, static_cast<uint32_t>(r.left) + size.width);
      // Both pictures start with the same word, so a write outside the clipped rectangle shows up
      // as a difference.
      Image target(size.width, size.height, kUnwritten), expected(size.width, size.height, kUnwritten);
      InvertRect(source.rows(), target.rows(), r.left, r.top, r.width, r.height);
      geometry_reference::Invert(source.rows(), expected, r.left, r.top, r.width, r.height);
      EXPECT_EQ("", FirstMismatch(expected, target))
          << "(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ") on " << size.width << "x"
          << size.height;
    }
}

TEST(AutoLevel, MatchesReferenceOnRandomAndNarrowPictures) {
  for (const Size& size : kSizes)
    for (int narrow = 0; narrow < 3; ++narrow) {
      Image source = RandomImage(size.width, size.height, size.width + narrow);
      // Narrow ranges of levels, so that low and high fall inside the picture's values.
      for (uint32_t& p : source.pixels)
        if (narrow) p = (p & 0x1F1F1F) + 0x303030u * narrow;
      ChannelTables tables;
      AutoLevelTables(source.rows(), &tables);
      EXPECT_EQ("", FirstMismatch(geometry_reference::AutoLevel(source.rows()), Mapped(source, tables)))
          << size.width << "x" << size.height << " narrow " << narrow;
    }
}

TEST(AutoLevel, OneColourPictureSplitsBelowItsLevel) {
  // L = trunc(0.813 * 100 + 0.177 * 10 + 0.01 * 200) = 85, so low = high = 84.
  Image source(7, 5, Pixel(10, 100, 200));
  ChannelTables tables;
  AutoLevelTables(source.rows(), &tables);
  // With low equal to high the table is a step instead of a ramp: 10 is not above 84 and becomes
  // 0, while 100 and 200 become 255.
  for (uint32_t p : Mapped(source, tables).pixels) EXPECT_EQ(Pixel(0, 255, 255), p);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(c <= 84 ? 0 : 255, tables.red[c]) << c;

  // Black: no level has a count at or below lowCount, so both bounds are 0 and 0 maps to 0.
  Image black(3, 3, 0);
  AutoLevelTables(black.rows(), &tables);
  EXPECT_EQ(0, tables.red[0]);
  EXPECT_EQ(255, tables.red[1]);
}

TEST(AutoLevel, CountsInSinglePrecision) {
  // 200 pixels: float(200) * 0.005f rounds to 1 in single precision (a double product gives 0.99999...).
  uint32_t histogram[256] = {0};
  // The cumulative count is 1 from level 10 to 19 and 200 from level 20. With lowCount 1 the last
  // level not above it is 19; a product just under 1 would give 9 instead. The upper limit of
  // about 199 is also crossed at level 20, so high is 19 too.
  histogram[10] = 1;
  histogram[20] = 199;
  LevelBounds bounds = FindLevelBounds(histogram);
  EXPECT_EQ(19, bounds.low);
  EXPECT_EQ(19, bounds.high);

  // Spread levels: low and high where the cumulative counts cross 0.5 % and 99.5 %.
  for (int i = 0; i < 256; ++i) histogram[i] = 4;  // 1024 pixels: lowCount 5, highCount 1018
  bounds = FindLevelBounds(histogram);
  EXPECT_EQ(0, bounds.low);     // cum[0] = 4 <= 5 < cum[1] = 8
  EXPECT_EQ(253, bounds.high);  // cum[253] = 1016 <= 1018 < cum[254] = 1020
}

}  // namespace
