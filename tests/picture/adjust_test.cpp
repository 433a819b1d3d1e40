// The colour adjustments of Picture end to end, against the per-pixel transcriptions.
#include <math.h>

#include "support/plugin_test.h"
#include "tests/reference/adjust.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using AdjustPlugin = PictureTest;

// Takes a copy of the host's words, row 0 first, to match an Image made with `false`. Later
// changes to the picture do not reach the copy.
Image ImageOf(REALpicture p) {
  Image image(host::Width(p), host::Height(p), 0, false);
  image.pixels = host::Words(p);
  return image;
}

struct Size {
  int width, height;
};
const Size kSizes[] = {{1, 1}, {2, 3}, {7, 5}, {41, 27}};

TEST_F(AdjustPlugin, EveryFormMatchesTheReference) {
  namespace ref = geometry_reference;
  // Ties the declaration that selects one overload of the plug-in to its arguments and to the
  // reference that gives the expected picture. `p` must hold as many values as the declaration has
  // parameters.
  struct Case {
    const char* declaration;
    std::vector<double> p;
    Image (*reference)(const PixelRows&, const std::vector<double>&);
  };
  // The lambdas capture nothing, which lets them convert to the function pointer in Case.
  auto custom = [](const PixelRows& s, const std::vector<double>& p) { return ref::ChangeCustom(s, p[0], p[1]); };
  // The one-argument form is expected to equal the three-argument form with the same value in each
  // channel, so p[0] is passed three times.
  auto contrast1 = [](const PixelRows& s, const std::vector<double>& p) {
    return ref::ChangeContrast(s, p[0], p[0], p[0]);
  };
  auto contrast3 = [](const PixelRows& s, const std::vector<double>& p) {
    return ref::ChangeContrast(s, p[0], p[1], p[2]);
  };
  auto absolute1 = [](const PixelRows& s, const std::vector<double>& p) {
    return ref::ChangeBrightnessAbsolute(s, p[0], p[0], p[0]);
  };
  auto absolute3 = [](const PixelRows& s, const std::vector<double>& p) {
    return ref::ChangeBrightnessAbsolute(s, p[0], p[1], p[2]);
  };
  auto linear1 = [](const PixelRows& s, const std::vector<double>& p) {
    return ref::ChangeBrightnessLinear(s, p[0], p[0], p[0]);
  };
  auto linear3 = [](const PixelRows& s, const std::vector<double>& p) {
    return ref::ChangeBrightnessLinear(s, p[0], p[1], p[2]);
  };
  // The argument list is empty here, so nothing may read p[0]; the failure message below tests for
  // that too.
  auto autoLevel = [](const PixelRows& s, const std::vector<double>&) { return ref::AutoLevel(s); };
  const char* const kCustom = "ChangeCustomYVK(a as double, b as double) as picture";
  const char* const kContrast1 = "ChangeContrastYVK(x as double) as picture";
  const char* const kContrast3 = "ChangeContrastYVK(xr as double, xg as double, xb as double) as picture";
  const char* const kAbsolute1 = "ChangeBrightnessAbsoluteYVK(x as double) as picture";
  const char* const kAbsolute3 = "ChangeBrightnessAbsoluteYVK(r as double, g as double, b as double) as picture";
  const char* const kLinear1 = "ChangeBrightnessLinearYVK(x as double) as picture";
  const char* const kLinear3 = "ChangeBrightnessLinearYVK(r as double, g as double, b as double) as picture";
  // The values go well past the channel range, up to 1e300 and NAN, so the plug-in has to agree
  // with the reference on clamping and on numbers no integer can hold.
  const Case cases[] = {
      {kCustom, {1, 0}, custom},
      {kCustom, {0.5, 10.25}, custom},
      {kCustom, {-1.3, 300}, custom},
      {kContrast1, {0}, contrast1},
      {kContrast1, {-1}, contrast1},
      {kContrast1, {0.37}, contrast1},
      {kContrast3, {1, -0.5, 2.25}, contrast3},
      {kAbsolute1, {-10.5}, absolute1},
      {kAbsolute3, {300, -300, 0.999}, absolute3},
      {kLinear1, {51}, linear1},
      {kLinear1, {-51}, linear1},
      {kLinear3, {300, -1000, 1e10}, linear3},
      {kLinear3, {1e300, NAN, -255}, linear3},
      {"AutoLevelYVK as picture", {}, autoLevel},
  };
  std::mt19937 random(11);
  for (const Size& size : kSizes) {
    Held source(RandomPicture(size.width, size.height, random));
    const Image s = ImageOf(source);
    for (const Case& c : cases) {
      // Makes one host argument from each double; the reference gets the same doubles unchanged.
      std::vector<host::Arg> args(c.p.begin(), c.p.end());
      Held result(host::Call(source, c.declaration, args).object());
      ASSERT_NE(result.get(), nullptr) << c.declaration;
      EXPECT_EQ("", FirstMismatch(c.reference(s.rows(), c.p), ImageOf(result)))
          << c.declaration << " " << (c.p.empty() ? 0 : c.p[0]) << " on " << size.width << "x" << size.height;
    }
  }
}

TEST_F(AdjustPlugin, AutoLevelOfANarrowPictureStretchesIt) {
  std::mt19937 random(12);
  Held source(RandomPicture(31, 17, random));
  std::vector<uint32_t> words = host::Words(source);
  // Masking with 0x3F leaves 0 to 63 and adding 0x40 moves that to 64 to 127, so no channel
  // carries into the next. A byte of 0xC8 becomes 0x08 and then 0x48 = 72. The fourth byte ends up
  // 0.
  for (uint32_t& w : words) w = (w & 0x3F3F3F) + 0x404040;  // every channel in 64 .. 127
  host::SetWords(source, words);
  int32_t low = 0, high = 0;
  const Image expected = geometry_reference::AutoLevel(ImageOf(source).rows(), &low, &high);
  // Shows that the reference really found a narrow range; without that, two unstretched pictures
  // could match and the test would say little.
  EXPECT_GT(low, 60);
  EXPECT_LT(high, 130);
  Held result(host::Call(source, "AutoLevelYVK as picture").object());
  ASSERT_NE(result.get(), nullptr);
  EXPECT_EQ("", FirstMismatch(expected, ImageOf(result)));
}

TEST_F(AdjustPlugin, InvertWritesOnlyTheRectangle) {
  struct Rect {
    int left, top, width, height;
  };
  // {-3, -2, 5, 4} leaves the 2 x 2 corner at the top left, as -3 + 5 = 2 and -2 + 4 = 2. In the
  // last rectangle left + width exceeds 32 bits, so the clipping must not add them in an int. For
  // the size of 0 and the negative one the reference decides what is written.
  const Rect rects[] = {{0, 0, 1000, 1000}, {1, 1, 3, 2}, {-3, -2, 5, 4},        {4, 2, 100, 100},
                        {2, 1, 0, 3},       {2, 1, 3, -1}, {INT32_MAX, 0, INT32_MAX, 5}};
  const char* const kInvert =
      "InvertYVK(left as integer,top as integer,width as integer,height as integer) as picture";
  std::mt19937 random(13);
  for (const Size& size : kSizes) {
    Held source(RandomPicture(size.width, size.height, random));
    for (const Rect& r : rects) {
      Held result(host::Call(source, kInvert, {r.left, r.top, r.width, r.height}).object());
      ASSERT_NE(result.get(), nullptr);
      // Outside the rectangle the new picture keeps the host's fill.
      Image expected(size.width, size.height, host::kFillWord);
      // The reference writes into the picture filled above, so pixels it leaves alone keep the
      // fill and are compared as well.
      geometry_reference::Invert(ImageOf(source).rows(), expected, r.left, r.top, r.width, r.height);
      EXPECT_EQ("", FirstMismatch(expected, ImageOf(result)))
          << "(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ") on " << size.width << "x"
          << size.height;
    }
  }
}

TEST_F(AdjustPlugin, OtherDepthsAreReadThroughA32BitCopy) {
  Held grey(host::NewDibPicture(7, 5, 8));
  // The largest value is 6 * 30 + 4 * 7 = 208, which fits 8 bits. Since 7 * y stays below 30, the
  // 35 pixels have 35 different values, and a misplaced one is noticed.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) host::SetRaw(grey, x, y, static_cast<uint32_t>(x * 30 + y * 7));
  Image colours(7, 5, 0, false);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) colours.At(x, y) = host::Colour(grey, x, y);
  Held result(host::Call(grey, "ChangeBrightnessAbsoluteYVK(x as double) as picture", {20.0}).object());
  ASSERT_NE(result.get(), nullptr);
  EXPECT_EQ("", FirstMismatch(geometry_reference::ChangeBrightnessAbsolute(colours.rows(), 20, 20, 20),
                              ImageOf(result)));
}

TEST_F(AdjustPlugin, NilAndFailedPicturesGiveNil) {
  struct Call {
    const char* declaration;
    std::vector<host::Arg> args;
  };
  // Lists the forms tested above with harmless arguments, so that a nil result can come just from
  // the nil picture or the failed creation.
  const Call calls[] = {
      {"ChangeCustomYVK(a as double, b as double) as picture", {1.0, 0.0}},
      {"ChangeContrastYVK(x as double) as picture", {0.5}},
      {"ChangeContrastYVK(xr as double, xg as double, xb as double) as picture", {0.5, 0.5, 0.5}},
      {"ChangeBrightnessAbsoluteYVK(x as double) as picture", {3.0}},
      {"ChangeBrightnessAbsoluteYVK(r as double, g as double, b as double) as picture", {3.0, 3.0, 3.0}},
      {"ChangeBrightnessLinearYVK(x as double) as picture", {3.0}},
      {"ChangeBrightnessLinearYVK(r as double, g as double, b as double) as picture", {3.0, 3.0, 3.0}},
      {"InvertYVK(left as integer,top as integer,width as integer,height as integer) as picture", {0, 0, 2, 2}},
      {"AutoLevelYVK as picture", {}},
  };
  std::mt19937 random(14);
  Held source(RandomPicture(3, 3, random));
  for (const Call& c : calls) {
    EXPECT_EQ(host::CallExtension("Picture", nullptr, c.declaration, c.args).object(), nullptr) << c.declaration;
    // The source already exists, so the failure hits the result picture. It is switched off again
    // after the call; otherwise the next nil-picture check could pass for the wrong reason.
    host::FailPicturesAfter(0);
    EXPECT_EQ(host::Call(source, c.declaration, c.args).object(), nullptr) << c.declaration;
    host::FailPicturesAfter(-1);
  }
}

}  // namespace
