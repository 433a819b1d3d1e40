// The geometric transforms of Picture end to end, against the plain transcriptions.
#include <math.h>

#include "support/plugin_test.h"
#include "tests/reference/geometry.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using GeometryPlugin = PictureTest;

// The three colour bytes 0x3A, 0x7F and 0xD1 all differ, so a result that swaps two channels of
// the background can't match the reference.
const uint32_t kBackground = 0x003A7FD1u;
// Passed to FirstMismatch as the mask where the top byte of a word isn't part of what is being
// checked.
const uint32_t kColourBytes = 0x00FFFFFFu;

// The words of a 32-bit picture as a plain image (row 0 first, so stored top-down).
Image ImageOf(REALpicture p) {
  // The fill of 0 is only a placeholder, since the next line replaces all the pixels with the
  // picture's own words.
  Image image(host::Width(p), host::Height(p), 0, false);
  image.pixels = host::Words(p);
  return image;
}

// The words of a result picture, or an empty image for nil.
Image Result(REALpicture p) { return p ? ImageOf(p) : Image(); }

struct Size {
  int width, height;
};
// All but the single pixel are taller than wide or wider than tall, so a quarter turn that fails
// to exchange width and height shows up.
const Size kSizes[] = {{1, 1}, {2, 3}, {7, 5}, {37, 23}};

// An 8-bit grey picture, which every method reads through a 32-bit copy.
REALpicture GreyPicture(int width, int height, std::mt19937& random) {
  // At this depth a raw pixel is one byte, hence the 0xFF mask on the random number below.
  REALpicture p = host::NewDibPicture(width, height, 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) host::SetRaw(p, x, y, random() & 0xFF);
  return p;
}

// The colours of any picture as a plain image, fourth byte 0.
Image ColoursOf(REALpicture p) {
  // Reads pixel by pixel through host::Colour, so it also serves pictures whose stored values
  // aren't 32-bit colour words, which ImageOf can't describe.
  Image image(host::Width(p), host::Height(p), 0, false);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.At(x, y) = host::Colour(p, x, y);
  return image;
}

TEST_F(GeometryPlugin, QuarterTurnsAndMirrorsCopyWholeWords) {
  struct Case {
    const char* declaration;
    Image (*reference)(const PixelRows&);
  };
  const Case cases[] = {
      {"Rotate90YVK as picture", geometry_reference::Rotate90},
      {"Rotate180YVK as picture", geometry_reference::Rotate180},
      {"Rotate270YVK as picture", geometry_reference::Rotate270},
      {"HMirrorYVK as picture", geometry_reference::HMirror},
      {"VMirrorYVK as picture", geometry_reference::VMirror},
  };
  // A fixed seed gives the same number sequence on every run, so a mismatch can be reproduced.
  std::mt19937 random(1);
  for (const Size& size : kSizes) {
    Held source(RandomPicture(size.width, size.height, random));
    // Taken before any call: it is the input to each reference transform and the snapshot that
    // later shows whether a method wrote to its source.
    const Image s = ImageOf(source);
    for (const Case& c : cases) {
      Held result(host::Call(source, c.declaration).object());
      ASSERT_NE(result.get(), nullptr) << c.declaration;
      // No mask is passed here, unlike in the grey case below, because the fourth byte has to
      // travel with its pixel too.
      EXPECT_EQ("", FirstMismatch(c.reference(s.rows()), ImageOf(result).rows()))
          << c.declaration << " of " << size.width << "x" << size.height;
    }
    EXPECT_EQ(s.pixels, host::Words(source)) << "the source is left untouched";
  }
  // A picture of another depth is turned through its 32-bit copy.
  Held grey(GreyPicture(7, 5, random));
  // The reference works on the colours rather than the stored bytes. Their fourth byte is set to 0
  // here, so the comparison below is limited to the colour bytes.
  const Image colours = ColoursOf(grey);
  for (const Case& c : cases) {
    Held result(host::Call(grey, c.declaration).object());
    ASSERT_NE(result.get(), nullptr) << c.declaration;
    EXPECT_EQ("", FirstMismatch(c.reference(colours.rows()), ImageOf(result).rows(), kColourBytes)) << c.declaration;
  }
}

TEST_F(GeometryPlugin, RotateMatchesReferenceForTheListedAngles) {
  // Several entries are equal after reduction to one turn: 450 - 360 = 90, -90 + 360 = 270, and
  // both 360 and -360 come to 0. 89.75 and 359.99 lie just short of a quarter and a full turn.
  const double angles[] = {0,   360, -360, 30,  45,  90,  100,  200,   300,    450,
                           -90, 180, 270,  0.5, 89.75, 359.99, -1e-20};  // the last rounds up to 360
  std::mt19937 random(2);
  for (const Size& size : kSizes) {
    Held source(RandomPicture(size.width, size.height, random));
    const Image s = ImageOf(source);
    for (double angle : angles) {
      Held result(host::Call(source, "RotateYVK(angle as double,background as color) as picture",
                             {angle, static_cast<unsigned>(kBackground)})
                      .object());
      ASSERT_NE(result.get(), nullptr) << angle;
      bool isClone = false;
      // The reference reports through isClone whether this angle yields a plain copy, and that
      // picks the mask for the comparison below.
      const Image expected = geometry_reference::Rotate(s.rows(), angle, kBackground, &isClone);
      // The copy's fourth byte is whatever the host's drawing gives.
      EXPECT_EQ("", FirstMismatch(expected, ImageOf(result).rows(), isClone ? kColourBytes : 0xFFFFFFFFu))
          << angle << " degrees of " << size.width << "x" << size.height;
    }
  }
}

TEST_F(GeometryPlugin, RotateOfHugeAndMissingAngles) {
  std::mt19937 random(3);
  Held source(RandomPicture(7, 5, random));
  const char* rotate = "RotateYVK(angle as double,background as color) as picture";
  // An infinite or NaN angle has no remainder modulo 360, so nil is expected instead of a picture.
  for (double angle : {INFINITY, -INFINITY, NAN})
    EXPECT_EQ(host::Call(source, rotate, {angle, static_cast<unsigned>(kBackground)}).object(), nullptr) << angle;
  // Reduced in one step to its exact remainder.
  const double huge = 1e300, remainder = fmod(huge, 360);
  Held result(host::Call(source, rotate, {huge, static_cast<unsigned>(kBackground)}).object());
  ASSERT_NE(result.get(), nullptr);
  EXPECT_EQ("", FirstMismatch(geometry_reference::Rotate(ImageOf(source).rows(), remainder, kBackground),
                              ImageOf(result).rows()));
  EXPECT_EQ(host::CallExtension("Picture", nullptr, rotate, {30.0, 0u}).object(), nullptr);
}

TEST_F(GeometryPlugin, RotateReleasesEveryIntermediateWhenAStepFails) {
  // 100 degrees makes four pictures: the quarter turn and three shears.
  std::mt19937 random(4);
  Held source(RandomPicture(7, 5, random));
  // Each value lets a different one of the four pictures be the first to fail. The checks are
  // EXPECT, which doesn't leave the test, so the limit is still lifted at the end.
  for (int allowed = 0; allowed < 4; ++allowed) {
    host::FailPicturesAfter(allowed);
    EXPECT_EQ(host::Call(source, "RotateYVK(angle as double,background as color) as picture",
                         {100.0, static_cast<unsigned>(kBackground)})
                  .object(),
              nullptr)
        << allowed;
  }
  // Success with exactly four, after nil with three, pins down the number of pictures this angle
  // needs.
  host::FailPicturesAfter(4);
  Held result(host::Call(source, "RotateYVK(angle as double,background as color) as picture",
                         {100.0, static_cast<unsigned>(kBackground)})
                  .object());
  EXPECT_NE(result.get(), nullptr);
  host::FailPicturesAfter(-1);
}

TEST_F(GeometryPlugin, BitmapReturnsA32BitPictureItselfAndCopiesOthers) {
  std::mt19937 random(5);
  Held source(RandomPicture(3, 2, random));
  // Kept as a plain pointer because it should be the source itself. The count of 2 is one
  // reference for source and one for the returned value, which is released by hand after the
  // check.
  REALpicture same = host::Call(source, "BitmapYVK as picture").object();
  EXPECT_EQ(same, source.get());
  EXPECT_EQ(host::RefCount(source), 2);
  host::Release(same);

  Held grey(GreyPicture(3, 2, random));
  Held copy(host::Call(grey, "BitmapYVK as picture").object());
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get(), grey.get());
  EXPECT_EQ(host::Depth(copy), 32);
  EXPECT_EQ("", FirstMismatch(ColoursOf(grey), ImageOf(copy).rows(), kColourBytes));
  // 32 bits deep but of a kind that is not read directly: a copy too.
  Held other(host::NewDibPicture(3, 2, 32, 9));
  Held otherCopy(host::Call(other, "BitmapYVK as picture").object());
  ASSERT_NE(otherCopy.get(), nullptr);
  EXPECT_NE(otherCopy.get(), other.get());
  EXPECT_EQ(host::DescriptionType(otherCopy), 5u);
  EXPECT_EQ(host::CallExtension("Picture", nullptr, "BitmapYVK as picture").object(), nullptr);
}

// The argument lists in the tests below must follow this order: width, height, then the boolean.
const char* const kScale = "ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as picture";

TEST_F(GeometryPlugin, ScaleBoxesOrInterpolates) {
  struct Case {
    Size from, to;
    bool antiAlias;
  };
  // For 10 to 4 the ratio is 2.5, rounded up to boxes of 3. 37 to 5 and 23 to 3 don't divide
  // evenly either. The 1x1 and 2x3 enlargements have fewer source pixels than the four per
  // direction that cubic interpolation spans, so they exercise the edges.
  const Case cases[] = {
      {{10, 10}, {4, 4}, false},  {{10, 10}, {4, 4}, true},  // shrinking boxes 3 x 3
      {{7, 5}, {7, 5}, true},                                 // the same size: a copy, fourth byte 0
      {{7, 5}, {15, 5}, true},   {{7, 5}, {7, 9}, true},     // one direction only: box scaling
      {{7, 5}, {15, 11}, false},                              // nearest neighbour
      {{7, 5}, {15, 11}, true},  {{1, 1}, {3, 5}, true},  {{2, 3}, {41, 29}, true},  // cubic
      {{37, 23}, {5, 3}, true},  {{2, 3}, {1, 1}, false},
  };
  std::mt19937 random(6);
  for (const Case& c : cases) {
    Held source(RandomPicture(c.from.width, c.from.height, random));
    Held result(host::Call(source, kScale, {c.to.width, c.to.height, c.antiAlias}).object());
    ASSERT_NE(result.get(), nullptr);
    EXPECT_EQ("", FirstMismatch(geometry_reference::Scale(ImageOf(source).rows(), c.to.width, c.to.height, c.antiAlias),
                                ImageOf(result).rows()))
        << c.from.width << "x" << c.from.height << " to " << c.to.width << "x" << c.to.height << " "
        << c.antiAlias;
  }
}

// Must keep calloc's signature and calling convention, since the module calls it through its
// import entry as if it were calloc.
void* __cdecl NoMemory(size_t, size_t) { return nullptr; }

TEST_F(GeometryPlugin, ScaleFallsBackToBoxesWhenTheScratchCannotBeAllocated) {
  std::mt19937 random(7);
  Held source(RandomPicture(7, 5, random));
  const Image box = geometry_reference::BoxScale(ImageOf(source).rows(), 15, 11);
  {
    // Shows first that cubic and box results differ for this picture. Otherwise the final
    // comparison would pass even if no fallback took place.
    Held cubic(host::Call(source, kScale, {15, 11, true}).object());
    ASSERT_NE(cubic.get(), nullptr);
    ASSERT_NE("", FirstMismatch(box, ImageOf(cubic).rows())) << "with memory the enlargement is cubic";
  }
  void* original = host::PatchImport(host::Module(), "msvcrt.dll", "calloc", reinterpret_cast<void*>(&NoMemory));
  ASSERT_NE(original, nullptr);
  REALpicture result = host::Call(source, kScale, {15, 11, true}).object();
  // Restored straight after the one call and before any check, because a failing ASSERT returns
  // from the test and would leave the module with an allocator that always fails.
  host::PatchImport(host::Module(), "msvcrt.dll", "calloc", original);
  Held held(result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ("", FirstMismatch(box, ImageOf(result).rows()));
}

TEST_F(GeometryPlugin, NilAndBadSizesGiveNil) {
  std::mt19937 random(8);
  Held source(RandomPicture(3, 3, random));
  // Zero and negative values are tried in both directions. INT32_MIN is the extreme case, as its
  // negation doesn't fit in 32 bits.
  for (Size size : {Size{0, 3}, Size{3, 0}, Size{-1, 3}, Size{3, INT32_MIN}})
    EXPECT_EQ(host::Call(source, kScale, {size.width, size.height, false}).object(), nullptr);
  // A result too large to allocate.
  EXPECT_EQ(host::Call(source, kScale, {INT32_MAX, INT32_MAX, true}).object(), nullptr);
  for (const char* d : {"Rotate90YVK as picture", "Rotate180YVK as picture", "Rotate270YVK as picture",
                        "HMirrorYVK as picture", "VMirrorYVK as picture"}) {
    EXPECT_EQ(host::CallExtension("Picture", nullptr, d).object(), nullptr) << d;
    // Even the first picture fails now, so a valid source must also give nil. The limit is lifted
    // again before the next method is tried.
    host::FailPicturesAfter(0);
    EXPECT_EQ(host::Call(source, d).object(), nullptr) << d;
    host::FailPicturesAfter(-1);
  }
  EXPECT_EQ(host::CallExtension("Picture", nullptr, kScale, {3, 3, true}).object(), nullptr);
}

}  // namespace
