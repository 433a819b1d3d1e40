// The blends, tint, embedded mask and the four filter classes of the picture plug-in, through the
// stand-in host, against the plain transcriptions.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "reference/blend.h"
#include "reference/convolution.h"
#include "reference/lut3d.h"
#include "reference/matrix3d.h"
#include "reference/sepia.h"
#include "support/plugin_test.h"

namespace {

using host::Arg;

// Declaration text is what host::CallGlobal receives to name the function, so the arguments of
// each call must follow its order: here each weight comes straight after its own picture.
const char* const kBlend =
    "BlendPicturesYVK(source as picture, sourcepercent as double, dest as picture, destpercent as double) as picture";
const char* const kBlendWithMask =
    "BlendPicturesWithMaskYVK(source as picture, dest as picture, mask as picture) as picture";
const char* const kTint = "TintPictureYVK(source as picture, GreyBase as color, SepiaBase as color) as picture";
// Used both ways on a picture: host::Call reads the mask with it and host::Assign stores one, with
// swap passed as the index in both cases.
const char* const kMask = "EmbeddedMaskYVK(swap as boolean) as picture";
// Registration compares this text with the registered method character by character, as it does
// kTable, kConvolutionRun, kVer and kHor, so even a changed space fails that test.
const char* const kMatrix = "Matrix(x as integer, y as integer) as double";
const char* const kTable = "Table(r as integer, g as integer, b as integer, x as integer) as double";
const char* const kConvolutionRun = "Run(channels as integer) as boolean";
const char* const kVer = "Ver(index as integer) as double";
const char* const kHor = "Hor(index as integer) as double";

// The words of a picture (or made up), row 0 first, as kernel rows.
struct Image {
  // Declared before words, and the buffer size comes from the constructor arguments. words holds
  // width * height entries, with pixel (x, y) at index y * width + x.
  int width = 0, height = 0;
  std::vector<uint32_t> words;
  // The cast comes before the multiplication, so the product is formed in size_t and not in int.
  Image(int w, int h, uint32_t fill) : width(w), height(h), words(static_cast<size_t>(w) * h, fill) {}
  // Takes a snapshot of the picture's words. A test that changes the picture afterwards still has
  // the old pixels here.
  explicit Image(REALpicture p) : width(host::Width(p)), height(host::Height(p)), words(host::Words(p)) {}
  // The pitch is negated although row 1 lies width * 4 bytes after row 0 in words. The result
  // points into this Image, so it is valid only while the Image lives and words is not resized.
  PixelRows rows() { return PixelRows{reinterpret_cast<uint8_t*>(words.data()), -width * 4, width, height}; }
};

// Returns an empty string when size and all words agree, so that EXPECT_EQ against "" prints the
// position and both values of the first wrong pixel. A nil picture is reported as a difference and
// does not crash the test.
std::string FirstDifference(const Image& expected, REALpicture actual) {
  if (!actual) return "no picture";
  // Must come before the loop: with equal sizes, index i is valid in both word lists and names the
  // same pixel.
  if (host::Width(actual) != expected.width || host::Height(actual) != expected.height) return "size differs";
  std::vector<uint32_t> words = host::Words(actual);
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] != expected.words[i]) {
      char text[96];
      // Turns the index back into a position, column first: with width 7, index 16 gives (2, 2).
      // Even with the longest int values the text stays below the 96 bytes of the buffer.
      snprintf(text, sizeof text, "(%d, %d): expected %08X, got %08X", static_cast<int>(i % expected.width),
               static_cast<int>(i / expected.width), expected.words[i], words[i]);
      return text;
    }
  return "";
}

// Width by height. The convolution test has its own list, which starts at 2 x 2.
const std::pair<int, int> kSizes[] = {{1, 1}, {2, 3}, {7, 5}, {33, 17}, {61, 9}};

// For global functions that take three pictures. The returned picture belongs to the caller, which
// puts it into a Held unless it expects nil.
REALpicture Global3(const char* declaration, REALpicture a, REALpicture b, REALpicture c) {
  return host::CallGlobal(declaration, {a, b, c}).object();
}
// Gives the blend the same ownership as Global3: a non-nil result goes into a Held.
REALpicture Blend(REALpicture source, double sp, REALpicture dest, double dp) {
  return host::CallGlobal(kBlend, {source, sp, dest, dp}).object();
}

// ---- blending and tinting ----

using BlendGlueTest = PictureTest;

// Runs blend, mask mix and tint on the same random pictures and compares whole words with the
// reference. The seed is fixed, so a failure comes back on the next run.
TEST_F(BlendGlueTest, MatchesReference) {
  std::mt19937 rng(61);
  // The range reaches below 0 and above 1, so weighted sums can leave 0 to 255 in both directions
  // and the handling of such values is compared too.
  std::uniform_real_distribution<double> weight(-1.0, 2.0);
  for (auto size : kSizes) {
    Held source(RandomPicture(size.first, size.second, rng)), dest(RandomPicture(size.first, size.second, rng));
    Held mask(RandomPicture(size.first, size.second, rng));
    Image s(source), d(dest), m(mask);
    const double sp = weight(rng), dp = weight(rng);
    // Cut to 24 bits, which leaves the top byte of both colours zero.
    const uint32_t grey = rng() & 0xFFFFFF, tint = rng() & 0xFFFFFF;

    // One buffer serves as target for all three reference calls in turn, so each comparison has to
    // come before the next reference call overwrites it.
    Image expected(size.first, size.second, 0);
    filters_reference::Blend(s.rows(), sp, d.rows(), dp, expected.rows());
    Held blended(Blend(source, sp, dest, dp));
    EXPECT_EQ(FirstDifference(expected, blended), "") << "blend " << sp << ", " << dp;

    filters_reference::BlendWithMask(s.rows(), d.rows(), m.rows(), expected.rows());
    Held mixed(Global3(kBlendWithMask, source, dest, mask));
    EXPECT_EQ(FirstDifference(expected, mixed), "") << "mask mix";

    filters_reference::Tint(s.rows(), grey, tint, expected.rows());
    Held tinted(host::CallGlobal(kTint, {source.get(), grey, tint}).object());
    EXPECT_EQ(FirstDifference(expected, tinted), "") << std::hex << "tint " << grey << ", " << tint;
  }
}

// Feeds a 24-bit source and an 8-bit destination to the blend. The expected values come from the
// colours the host reports for those pictures, not from the raw values written into them.
TEST_F(BlendGlueTest, PicturesOfOtherDepthsAreConverted) {
  Held source(host::NewDibPicture(5, 4, 24)), dest(host::NewDibPicture(5, 4, 8));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      host::SetRaw(source, x, y, Pixel(10 * x, 20 * y, 200));
      // The raw value runs from 0 to 17 * 7 = 119, so it fits the 8 bits of a pixel.
      host::SetRaw(dest, x, y, 17 * (x + y));
    }
  Held blended(Blend(source, 0.5, dest, 0.5));
  ASSERT_TRUE(blended.get());
  // The result is 32 bits deep although neither input is, which is also what lets host::Word read
  // it below.
  EXPECT_EQ(host::Depth(blended), 32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint32_t s = host::Colour(source, x, y), d = host::Colour(dest, x, y);
      // A weight of 0.5 counts as 512 parts of 1024, and the division drops the fraction: channels
      // 10 and 17 give (5120 + 8704) / 1024 = 13.5, stored as 13.
      const uint32_t expected = Pixel((Red(s) * 512 + Red(d) * 512) / 1024, (Green(s) * 512 + Green(d) * 512) / 1024,
                                      (Blue(s) * 512 + Blue(d) * 512) / 1024);
      EXPECT_EQ(host::Word(blended, x, y), expected) << x << ", " << y;
    }
}

TEST_F(BlendGlueTest, FailuresGiveNil) {
  std::mt19937 rng(62);
  // a and b match in size, tall differs only in height and wide only in width, so each dimension
  // check is exercised by itself.
  Held a(RandomPicture(10, 10, rng)), b(RandomPicture(10, 10, rng)), tall(RandomPicture(10, 11, rng));
  Held wide(RandomPicture(11, 10, rng));
  EXPECT_EQ(Blend(nullptr, 1.0, b, 1.0), nullptr);
  EXPECT_EQ(Blend(a, 1.0, nullptr, 1.0), nullptr);
  EXPECT_EQ(Blend(a, 1.0, tall, 1.0), nullptr);
  EXPECT_EQ(Blend(a, 1.0, wide, 1.0), nullptr);
  EXPECT_EQ(Global3(kBlendWithMask, a, b, nullptr), nullptr);
  EXPECT_EQ(Global3(kBlendWithMask, nullptr, b, a), nullptr);
  // Here only the mask has another size, and in the next check only the destination, so both must
  // be compared with the source.
  EXPECT_EQ(Global3(kBlendWithMask, a, b, tall), nullptr);
  EXPECT_EQ(Global3(kBlendWithMask, a, wide, b), nullptr);
  EXPECT_EQ(host::CallGlobal(kTint, {nullptr, 0xFFFFFFu, 0xFFFFFFu}).object(), nullptr);
  // No target picture: nil, and the sources are closed again (the fixture checks locks and references).
  host::FailPicturesAfter(0);
  // The pictures used from here on were made above, because the host now refuses to create any.
  // All four functions that produce a picture are tried.
  EXPECT_EQ(Blend(a, 1.0, b, 1.0), nullptr);
  EXPECT_EQ(Global3(kBlendWithMask, a, b, a), nullptr);
  EXPECT_EQ(host::CallGlobal(kTint, {a.get(), 0xFFFFFFu, 0xFFFFFFu}).object(), nullptr);
  EXPECT_EQ(host::Call(a, kMask, {false}).object(), nullptr);
}

// ---- embedded mask ----

using EmbeddedMaskGlueTest = PictureTest;

// Reads the mask of the same kind of picture with swap off and on. The reference decides what swap
// does to the values.
TEST_F(EmbeddedMaskGlueTest, ReadsTheFourthBytes) {
  std::mt19937 rng(63);
  for (bool swap : {false, true}) {
    Held picture(RandomPicture(13, 7, rng));
    Image p(picture), expected(13, 7, 0);
    filters_reference::ReadMask(p.rows(), swap, expected.rows());
    Held mask(host::Call(picture, kMask, {swap}).object());
    EXPECT_EQ(FirstDifference(expected, mask), "") << "swap " << swap;
  }
}

TEST_F(EmbeddedMaskGlueTest, AssignedMaskLandsInTheFourthBytes) {
  std::mt19937 rng(64);
  // The mask sizes cover the picture's own size, larger both ways, narrower and shorter, so both
  // the cropped and the partly covered case are compared.
  const std::pair<int, int> maskSizes[] = {{13, 7}, {20, 9}, {6, 7}, {13, 2}};
  for (bool swap : {false, true})
    for (auto maskSize : maskSizes) {
      Held picture(RandomPicture(13, 7, rng)), mask(RandomPicture(maskSize.first, maskSize.second, rng));
      // The copy has to be taken before the assignment: the reference stores the mask into it in
      // place, and pixels outside a smaller mask, as well as the other bytes, must agree with the
      // untouched original.
      Image expected(picture), m(mask);
      filters_reference::StoreMask(expected.rows(), m.rows(), swap);
      host::Assign(picture, kMask, {swap}, Arg(mask.get()));
      EXPECT_EQ(FirstDifference(expected, picture), "")
          << "mask " << maskSize.first << "x" << maskSize.second << " swap " << swap;
    }
}

// Stores and reads with the same swap value and needs no reference: what comes back must be the
// red channel of the assigned mask, repeated as grey.
TEST_F(EmbeddedMaskGlueTest, RoundTripWithSwap) {
  std::mt19937 rng(65);
  Held picture(RandomPicture(9, 8, rng)), mask(RandomPicture(9, 8, rng));
  host::Assign(picture, kMask, {true}, Arg(mask.get()));
  Held read(host::Call(picture, kMask, {true}).object());
  ASSERT_TRUE(read.get());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 9; ++x) {
      // Only red of the mask counts. A mask pixel with red 64 must read back as (64, 64, 64),
      // whatever its green and blue were.
      const uint32_t r = Red(host::Word(mask, x, y));
      EXPECT_EQ(host::Word(read, x, y), Pixel(r, r, r)) << x << ", " << y;
    }
}

// Two assignments that must not show in the picture: a nil mask, and a valid mask given to a
// picture that is not 32 bits deep.
TEST_F(EmbeddedMaskGlueTest, NilMaskOrAnotherDepthLeavesThePictureAsItWas) {
  std::mt19937 rng(66);
  Held picture(RandomPicture(6, 5, rng)), mask(RandomPicture(6, 5, rng));
  const std::vector<uint32_t> before = host::Words(picture);
  host::Assign(picture, kMask, {false}, Arg(nullptr));
  // Compares whole words, so a nil mask may not clear the fourth bytes either.
  EXPECT_EQ(host::Words(picture), before);

  // A 24-bit picture opens on a converted copy: the mask goes into the copy.
  Held deep(host::NewDibPicture(6, 5, 24));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) host::SetRaw(deep, x, y, Pixel(x, y, 9));
  host::Assign(deep, kMask, {false}, Arg(mask.get()));
  // The picture itself must not have been turned into a 32-bit one; the loop below then checks
  // that its colours are the ones written above.
  EXPECT_EQ(host::Depth(deep), 24);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(host::Colour(deep, x, y), Pixel(x, y, 9));
}

// ---- filter classes: shared checks ----

REALpicture Destination(REALobject instance) { return host::Get(instance, "DestinationPicture").object(); }
// Serves the three classes whose Run takes no argument. PictureConvolutionYVK declares Run with a
// channels argument and has to go through RunAny.
bool RunFilter(REALobject instance) { return host::Call(instance, "Run as boolean").boolean(); }
// The convolution runs on all three channels.
bool RunAny(REALobject instance, const char* name) {
  // Wrapping one side in std::string makes this a comparison of the text and not of two pointers.
  // The 7 sets the three low bits, one for each channel.
  return name == std::string("PictureConvolutionYVK") ? host::Call(instance, kConvolutionRun, {7}).boolean()
                                                      : RunFilter(instance);
}

// One expected row of a class's property table. standard means that both getter and setter are
// StandardAccessor; when it is false, neither may be.
struct PropertyExpectation {
  const char* name;
  const char* type;
  bool standard;
};

// Compares entry by entry, so the order of registration counts as well as the contents. A failed
// ASSERT leaves only this helper, and the calling test goes on with its next check.
void ExpectProperties(const char* className, const std::vector<PropertyExpectation>& expected) {
  const host::ClassInfo* c = host::FindClass(className);
  ASSERT_TRUE(c) << className;
  // Guards the indexing below, which uses the length of the expected list for both.
  ASSERT_EQ(c->properties.size(), expected.size()) << className;
  for (size_t i = 0; i < expected.size(); ++i) {
    const PropertyEntry& p = c->properties[i];
    EXPECT_STREQ(p.name, expected[i].name) << className;
    EXPECT_STREQ(p.type, expected[i].type) << className << "." << p.name;
    EXPECT_EQ(p.getter == StandardAccessor, expected[i].standard) << className << "." << p.name;
    EXPECT_EQ(p.setter == StandardAccessor, expected[i].standard) << className << "." << p.name;
    EXPECT_TRUE(p.setter) << className << "." << p.name;
    // An entry with its own accessors must carry a param of 0.
    if (!expected[i].standard) EXPECT_EQ(p.param, 0u) << className << "." << p.name;
  }
}

// Checks declarations in registration order, as ExpectProperties does for properties. The list
// must begin with Close, because the last check compares entry 0 with the destructor.
void ExpectMethods(const char* className, const std::vector<std::string>& declarations) {
  const host::ClassInfo* c = host::FindClass(className);
  ASSERT_TRUE(c) << className;
  ASSERT_EQ(c->methods.size(), declarations.size()) << className;
  for (size_t i = 0; i < declarations.size(); ++i) {
    EXPECT_EQ(c->methods[i].declaration, declarations[i]) << className;
    EXPECT_TRUE(c->methods[i].function) << declarations[i];
  }
  EXPECT_EQ(c->destructor, c->methods[0].function) << className << ": Close is the destructor";
}

using FilterClassGlueTest = PictureTest;

// Pins down the tables of all four classes. A property or method that is added, renamed or moved
// in the plug-in has to be changed here as well.
TEST_F(FilterClassGlueTest, Registration) {
  ExpectProperties("PictureMatrix3DYVK", {{"SourcePicture", "Picture", true},
                                          {"DestinationPicture", "Picture", true},
                                          {"MaxX", "Integer", true},
                                          {"MinX", "Integer", true},
                                          {"MaxY", "Integer", true},
                                          {"MinY", "Integer", true}});
  ExpectMethods("PictureMatrix3DYVK", {"Close", "Run as boolean", kMatrix});
  ExpectProperties("PictureLut3DYVK", {{"SourcePicture", "Picture", true},
                                       {"DestinationPicture", "Picture", true},
                                       {"MaxX", "Integer", true},
                                       {"MinX", "Integer", true},
                                       {"MaxY", "Integer", true},
                                       {"MinY", "Integer", true}});
  ExpectMethods("PictureLut3DYVK", {"Close", "Run as boolean", kTable});
  ExpectProperties("PictureConvolutionYVK", {{"SourcePicture", "Picture", true},
                                             {"DestinationPicture", "Picture", true},
                                             {"ValueCount", "Integer", true}});
  ExpectMethods("PictureConvolutionYVK", {"Close", kConvolutionRun, kVer, kHor});
  // The three factors are the only properties here with accessors of their own, and blue is
  // registered before green, unlike the SepiaRed, SepiaGreen, SepiaBlue order.
  ExpectProperties("PictureSepiaYVK", {{"SourcePicture", "Picture", true},
                                       {"DestinationPicture", "Picture", true},
                                       {"MaxX", "Integer", true},
                                       {"MinX", "Integer", true},
                                       {"MaxY", "Integer", true},
                                       {"MinY", "Integer", true},
                                       {"SepiaRed", "Integer", true},
                                       {"SepiaGreen", "Integer", true},
                                       {"SepiaBlue", "Integer", true},
                                       {"FactorRed", "Double", false},
                                       {"FactorBlue", "Double", false},
                                       {"FactorGreen", "Double", false}});
  ExpectMethods("PictureSepiaYVK", {"Close", "Run as boolean"});
  // The assignable methods have setters.
  for (const char* name : {"PictureMatrix3DYVK", "PictureLut3DYVK"})
    EXPECT_TRUE(host::FindClass(name)->methods[2].setter) << name;
  // Entries 2 and 3 are Ver and Hor, in the order checked by ExpectMethods above.
  EXPECT_TRUE(host::FindClass("PictureConvolutionYVK")->methods[2].setter);
  EXPECT_TRUE(host::FindClass("PictureConvolutionYVK")->methods[3].setter);
}

// Close releases both pictures and may run again; destruction afterwards finds nothing left.
TEST_F(FilterClassGlueTest, CloseTwice) {
  std::mt19937 rng(67);
  for (const char* name : {"PictureMatrix3DYVK", "PictureLut3DYVK", "PictureConvolutionYVK", "PictureSepiaYVK"}) {
    Held source(RandomPicture(7, 6, rng));
    Held instance(host::NewInstance(name));
    ASSERT_TRUE(instance.get()) << name;
    host::Set(instance, "SourcePicture", Arg(source.get()));
    ASSERT_TRUE(RunAny(instance, name)) << name;
    ASSERT_TRUE(Destination(instance)) << name;
    // One reference is held by source and one by the instance. The run itself must leave none
    // behind.
    EXPECT_EQ(host::RefCount(source.get()), 2) << name;
    host::Call(instance, "Close");
    EXPECT_EQ(host::Get(instance, "SourcePicture").object(), nullptr) << name;
    EXPECT_EQ(Destination(instance), nullptr) << name;
    // Close has given back the instance's reference, and the one in source remains.
    EXPECT_EQ(host::RefCount(source.get()), 1) << name;
    // With both properties already nil, this call must not release anything a second time.
    host::Call(instance, "Close");
  }
}

// Runs that fail before a result exists: no source, a source that is nil after Close, no target picture.
// Matrix3D and Lut3D release the earlier result first; Sepia and Convolution keep it.
TEST_F(FilterClassGlueTest, FailedRunsAndTheEarlierResult) {
  std::mt19937 rng(68);
  // keepsResult tells what DestinationPicture holds after a failed run: the earlier picture if
  // true, nil if false.
  struct Case {
    const char* name;
    bool keepsResult;
  } cases[] = {{"PictureMatrix3DYVK", false}, {"PictureLut3DYVK", false}, {"PictureSepiaYVK", true},
               {"PictureConvolutionYVK", true}};
  for (const Case& c : cases) {
    Held instance(host::NewInstance(c.name));
    auto run = [&]() { return RunAny(instance, c.name); };
    EXPECT_FALSE(run()) << c.name << ": no source";
    EXPECT_EQ(Destination(instance), nullptr);
    {
      // This Held ends with the block, so the instance's own reference is what keeps the source
      // alive for the runs below.
      Held source(RandomPicture(6, 6, rng));
      host::Set(instance, "SourcePicture", Arg(source.get()));
    }
    ASSERT_TRUE(run()) << c.name;
    // Kept for comparing addresses only. Where the failed run releases the earlier result, this
    // pointer no longer refers to a live picture.
    REALpicture first = Destination(instance);
    ASSERT_TRUE(first);
    host::FailPicturesAfter(0);
    EXPECT_FALSE(run()) << c.name << ": no target";
    // Lifts the limit again. Otherwise the next run could fail for want of a target and would say
    // nothing about the nil source.
    host::FailPicturesAfter(-1);
    EXPECT_EQ(Destination(instance), c.keepsResult ? first : nullptr) << c.name;
    host::Set(instance, "SourcePicture", Arg(nullptr));
    EXPECT_FALSE(run()) << c.name << ": nil source";
    // For the other two classes the result was already nil after the run without a target, so
    // there is nothing left to compare.
    if (c.keepsResult) EXPECT_EQ(Destination(instance), first) << c.name;
  }
}

// A second successful run releases the first result when it stores its own.
TEST_F(FilterClassGlueTest, SecondRunReleasesTheFirstResult) {
  std::mt19937 rng(69);
  for (const char* name : {"PictureMatrix3DYVK", "PictureLut3DYVK", "PictureConvolutionYVK", "PictureSepiaYVK"}) {
    Held source(RandomPicture(5, 5, rng));
    Held instance(host::NewInstance(name));
    host::Set(instance, "SourcePicture", Arg(source.get()));
    ASSERT_TRUE(RunAny(instance, name)) << name;
    REALpicture first = Destination(instance);
    // Counted while the source and the first result are alive. The second run adds one picture and
    // must drop one, so the number has to be the same afterwards.
    const int pictures = host::LiveCounts().live[host::kPicture];
    ASSERT_TRUE(RunAny(instance, name)) << name;
    EXPECT_NE(Destination(instance), first) << name;
    EXPECT_EQ(host::LiveCounts().live[host::kPicture], pictures) << name;
    // The instance is the sole owner of the new result; a count of 2 would mean the run had kept
    // its own reference.
    EXPECT_EQ(host::RefCount(Destination(instance)), 1) << name;
  }
}

// Sets MinX, MinY, MaxX, MaxY of a filter instance.
void SetRect(REALobject instance, int minX, int minY, int maxX, int maxY) {
  host::Set(instance, "MinX", minX);
  host::Set(instance, "MinY", minY);
  host::Set(instance, "MaxX", maxX);
  host::Set(instance, "MaxY", maxY);
}

// ---- colour matrix ----

using Matrix3DClassTest = PictureTest;

// Compares the colour matrix with the reference for random cells and rectangles, with a new
// instance for each size.
TEST_F(Matrix3DClassTest, MatchesReference) {
  std::mt19937 rng(71);
  std::uniform_real_distribution<double> weight(-1.5, 1.5), offset(-100.0, 100.0);
  for (auto size : kSizes) {
    const int w = size.first, h = size.second;
    // Edges go from two below 0 to two past the size, for width 7 from -2 to 9. Minimum and
    // maximum are drawn independently, so rectangles that stick out or have minimum above maximum
    // occur as well.
    std::uniform_int_distribution<int> edgeX(-2, w + 2), edgeY(-2, h + 2);
    Held source(RandomPicture(w, h, rng));
    Held instance(host::NewInstance("PictureMatrix3DYVK"));
    double cells[25];
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        // Cells are stored row by row: x = 3, y = 1 is entry 8. Column 3 and row 3 get the wide
        // range of -100 to 100, the others stay within 1.5 of zero.
        cells[y * 5 + x] = (x == 3 || y == 3) ? offset(rng) : weight(rng);
        host::Assign(instance, kMatrix, {x, y}, cells[y * 5 + x]);
      }
    const int minX = edgeX(rng), minY = edgeY(rng), maxX = edgeX(rng), maxY = edgeY(rng);
    SetRect(instance, minX, minY, maxX, maxY);
    host::Set(instance, "SourcePicture", Arg(source.get()));
    ASSERT_TRUE(RunFilter(instance));
    // Starts from the word the host puts into new pictures, so pixels the filter leaves unwritten
    // must still show it and a write outside the reference's area is found.
    Image s(source), expected(w, h, host::kFillWord);
    filters_reference::ColourMatrix(s.rows(), cells, minX, minY, maxX, maxY, expected.rows());
    EXPECT_EQ(FirstDifference(expected, Destination(instance)), "")
        << w << "x" << h << " rect " << minX << "," << minY << "," << maxX << "," << maxY;
  }
}

TEST_F(Matrix3DClassTest, CellsOutsideTheGridReadZeroAndIgnoreAssignments) {
  Held instance(host::NewInstance("PictureMatrix3DYVK"));
  // Gives each cell a different non-zero value, from 1 at (0, 0) to 45 at (4, 4), so a stray write
  // or a swap of x and y shows up in the final loop.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) host::Assign(instance, kMatrix, {x, y}, 1.0 + x + 10 * y);
  // If only a flat index y * 5 + x were checked, (5, 0) would hit cell (0, 1) and (-1, 2) cell (4,
  // 1). The smallest int is written as a subtraction because 2147483648 does not fit an int.
  const std::pair<int, int> outside[] = {{5, 0}, {0, 5}, {-1, 2}, {2, -1}, {-2147483647 - 1, 0}, {4, 2147483647}};
  for (auto xy : outside) {
    host::Assign(instance, kMatrix, {xy.first, xy.second}, 99.0);
    EXPECT_EQ(host::Call(instance, kMatrix, {xy.first, xy.second}).dbl, 0.0) << xy.first << ", " << xy.second;
  }
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(host::Call(instance, kMatrix, {x, y}).dbl, 1.0 + x + 10 * y);
}

// ---- lookup table ----

using Lut3DClassTest = PictureTest;

// Fills the table once and then runs all sizes on the same instance, so the entries must also
// survive earlier runs and a change of source and rectangle.
TEST_F(Lut3DClassTest, MatchesReference) {
  std::mt19937 rng(72);
  // Entries reach below 0 and above 255, so out-of-range results are compared too.
  std::uniform_real_distribution<double> entry(-20.0, 300.0);
  std::vector<double> table(18 * 18 * 18 * 3);
  Held instance(host::NewInstance("PictureLut3DYVK"));
  for (int r = 0; r < 18; ++r)
    for (int g = 0; g < 18; ++g)
      for (int b = 0; b < 18; ++b)
        for (int x = 0; x < 3; ++x) {
          const double v = entry(rng);
          // x varies fastest, then b, g and r: r = 1, g = 0, b = 2, x = 1 is entry (18 * 18 + 2) *
          // 3 + 1 = 979 of 17496. The reference reads the table in this layout.
          table[((r * 18 + g) * 18 + b) * 3 + x] = v;
          host::Assign(instance, kTable, {r, g, b, x}, v);
        }
  for (auto size : kSizes) {
    const int w = size.first, h = size.second;
    std::uniform_int_distribution<int> edgeX(-2, w + 2), edgeY(-2, h + 2);
    Held source(RandomPicture(w, h, rng));
    const int minX = edgeX(rng), minY = edgeY(rng), maxX = edgeX(rng), maxY = edgeY(rng);
    SetRect(instance, minX, minY, maxX, maxY);
    host::Set(instance, "SourcePicture", Arg(source.get()));
    ASSERT_TRUE(RunFilter(instance));
    Image s(source), expected(w, h, host::kFillWord);
    filters_reference::Lut3D(s.rows(), table.data(), minX, minY, maxX, maxY, expected.rows());
    EXPECT_EQ(FirstDifference(expected, Destination(instance)), "")
        << w << "x" << h << " rect " << minX << "," << minY << "," << maxX << "," << maxY;
  }
  host::Call(instance, "Close");
}

TEST_F(Lut3DClassTest, EntriesOutsideTheTableReadZeroAndIgnoreAssignments) {
  Held instance(host::NewInstance("PictureLut3DYVK"));
  host::Assign(instance, kTable, {17, 17, 17, 2}, 5.5);
  host::Assign(instance, kTable, {0, 0, 0, 0}, 7.5);
  EXPECT_EQ(host::Call(instance, kTable, {17, 17, 17, 2}).dbl, 5.5);
  // In the flat layout above, (0, 0, 0, 3) would fall on (0, 0, 1, 0) and (0, 0, 18, 0) on (0, 1,
  // 0, 0), while (17, 17, 17, 3) is the first index past the end. Each index therefore needs its
  // own range check.
  const int outside[][4] = {{18, 0, 0, 0}, {0, 18, 0, 0}, {0, 0, 18, 0}, {0, 0, 0, 3},
                            {-1, 0, 0, 0}, {0, 0, 0, -1}, {17, 17, 17, 3}};
  for (const auto& i : outside) {
    host::Assign(instance, kTable, {i[0], i[1], i[2], i[3]}, 99.0);
    EXPECT_EQ(host::Call(instance, kTable, {i[0], i[1], i[2], i[3]}).dbl, 0.0)
        << i[0] << ", " << i[1] << ", " << i[2] << ", " << i[3];
  }
  EXPECT_EQ(host::Call(instance, kTable, {0, 0, 0, 0}).dbl, 7.5);
  // Unassigned, so it must still be 0. It would read 99 if the assignment to (0, 0, 0, 3) had
  // spilled over.
  EXPECT_EQ(host::Call(instance, kTable, {0, 0, 1, 0}).dbl, 0.0);
  EXPECT_EQ(host::Call(instance, kTable, {17, 17, 17, 2}).dbl, 5.5);
}

// ---- convolution ----

using ConvolutionClassTest = PictureTest;

// Tries all eight combinations of the three channel bits at each size, with a random number of
// taps, on one instance whose kernels are overwritten for each run.
TEST_F(ConvolutionClassTest, MatchesReference) {
  std::mt19937 rng(73);
  std::uniform_real_distribution<double> weight(-0.3, 0.6);
  std::uniform_int_distribution<int> taps(2, 20);
  Held instance(host::NewInstance("PictureConvolutionYVK"));
  // The default tap count, which TwoByTwoHasNothingToCompute relies on because it does not set
  // one.
  EXPECT_EQ(host::Get(instance, "ValueCount").integer(), 3);
  const std::pair<int, int> sizes[] = {{2, 2}, {7, 5}, {33, 17}, {61, 40}};
  for (auto size : sizes)
    for (int channels = 0; channels < 8; ++channels) {
      const int w = size.first, h = size.second, n = taps(rng);
      Held source(RandomPicture(w, h, rng));
      double ver[20], hor[20];
      // Fills all 20 taps even when n is smaller, so the ones from n upwards hold non-zero
      // leftovers that must not affect the result.
      for (int k = 0; k < 20; ++k) {
        ver[k] = weight(rng);
        hor[k] = weight(rng);
        host::Assign(instance, kVer, {k}, ver[k]);
        host::Assign(instance, kHor, {k}, hor[k]);
      }
      host::Set(instance, "ValueCount", n);
      host::Set(instance, "SourcePicture", Arg(source.get()));
      // Bits 4 to 6 are set in addition and must be ignored: channels 5 is passed as 0x75, while
      // the reference receives the plain 5.
      ASSERT_TRUE(host::Call(instance, kConvolutionRun, {channels | 0x70}).boolean());
      Image s(source), expected(w, h, host::kFillWord);
      // The reference takes the horizontal kernel first, whereas the class registers Ver before
      // Hor. Both are double arrays, so a swap would compile without complaint.
      filters_reference::Convolve(s.rows(), hor, ver, n, channels, expected.rows());
      EXPECT_EQ(FirstDifference(expected, Destination(instance)), "")
          << w << "x" << h << " taps " << n << " channels " << channels;
    }
}

TEST_F(ConvolutionClassTest, TapCountsOutsideTwoToTwentyChangeNothing) {
  std::mt19937 rng(74);
  Held source(RandomPicture(8, 8, rng));
  Held instance(host::NewInstance("PictureConvolutionYVK"));
  host::Set(instance, "SourcePicture", Arg(source.get()));
  ASSERT_TRUE(host::Call(instance, kConvolutionRun, {7}).boolean());
  REALpicture result = Destination(instance);
  const int pictures = host::LiveCounts().live[host::kPicture];
  // 1 and 21 lie just outside the accepted range. Each run must fail before it creates or releases
  // a picture, so the pointer and the live count stay as they were.
  for (int n : {1, 0, -3, 21, 2147483647}) {
    host::Set(instance, "ValueCount", n);
    EXPECT_FALSE(host::Call(instance, kConvolutionRun, {7}).boolean()) << n;
    EXPECT_EQ(Destination(instance), result) << n;
    EXPECT_EQ(host::LiveCounts().live[host::kPicture], pictures) << n;
  }
}

// N = 3 on 2 x 2: neither pass has a column or row to compute, yet the run succeeds with a new picture.
TEST_F(ConvolutionClassTest, TwoByTwoHasNothingToCompute) {
  std::mt19937 rng(77);
  Held source(RandomPicture(2, 2, rng));
  Held instance(host::NewInstance("PictureConvolutionYVK"));
  // Sets only the middle of the three taps to 1, in both directions, so a pixel that did get
  // computed would be built from the source and stand out from the fill word.
  host::Assign(instance, kHor, {1}, 1.0);
  host::Assign(instance, kVer, {1}, 1.0);
  host::Set(instance, "SourcePicture", Arg(source.get()));
  ASSERT_TRUE(host::Call(instance, kConvolutionRun, {7}).boolean());
  ASSERT_TRUE(Destination(instance));
  EXPECT_EQ(host::Words(Destination(instance)), std::vector<uint32_t>(4, host::kFillWord));
}

// Counts calls to FailingCalloc. It is shared by the whole file, so a test has to zero it before
// use.
int gCallocCalls = 0;
// Replaces calloc in the plug-in's import table and reports out of memory whatever size is asked
// for.
void* FailingCalloc(size_t, size_t) {
  ++gCallocCalls;
  return nullptr;
}

// Without an intermediate buffer the run fails, but its new, unwritten picture replaces the earlier result.
TEST_F(ConvolutionClassTest, NoBufferLeavesTheUnwrittenPicture) {
  std::mt19937 rng(75);
  Held source(RandomPicture(9, 4, rng));
  Held instance(host::NewInstance("PictureConvolutionYVK"));
  host::Set(instance, "SourcePicture", Arg(source.get()));
  ASSERT_TRUE(host::Call(instance, kConvolutionRun, {7}).boolean());
  REALpicture first = Destination(instance);
  const int pictures = host::LiveCounts().live[host::kPicture];
  // PatchImport hands back the previous address, which is needed to undo the patch after the run.
  void* original = host::PatchImport(host::Module(), "msvcrt.dll", "calloc", reinterpret_cast<void*>(&FailingCalloc));
  ASSERT_TRUE(original);
  gCallocCalls = 0;
  // The outcome is stored and checked only after calloc has been put back, so no failing check can
  // leave the plug-in with the replacement.
  const bool ran = host::Call(instance, kConvolutionRun, {7}).boolean();
  host::PatchImport(host::Module(), "msvcrt.dll", "calloc", original);
  EXPECT_FALSE(ran);
  // Exactly one request: the run must reach the allocation and give up after the first refusal.
  EXPECT_EQ(gCallocCalls, 1);
  REALpicture unwritten = Destination(instance);
  ASSERT_TRUE(unwritten);
  EXPECT_NE(unwritten, first);
  // The new picture has come in and the earlier one has gone, so the total is unchanged.
  EXPECT_EQ(host::LiveCounts().live[host::kPicture], pictures);
  EXPECT_EQ(host::Width(unwritten), 9);
  EXPECT_EQ(host::Height(unwritten), 4);
  for (uint32_t word : host::Words(unwritten)) EXPECT_EQ(word, host::kFillWord);
}

// Checks the range 0 to 19 for both kernels. Hor 0 and Ver 19 hold values because, if the kernels
// lay one behind the other, an index one too far in one would land at the end of its neighbour.
TEST_F(ConvolutionClassTest, KernelIndices) {
  Held instance(host::NewInstance("PictureConvolutionYVK"));
  host::Assign(instance, kHor, {0}, 4.25);
  host::Assign(instance, kVer, {19}, -2.5);
  for (int i : {20, -1, 21, -2147483647 - 1}) {
    host::Assign(instance, kVer, {i}, 99.0);
    host::Assign(instance, kHor, {i}, 99.0);
    EXPECT_EQ(host::Call(instance, kVer, {i}).dbl, 0.0) << i;
    EXPECT_EQ(host::Call(instance, kHor, {i}).dbl, 0.0) << i;
  }
  EXPECT_EQ(host::Call(instance, kHor, {0}).dbl, 4.25);
  EXPECT_EQ(host::Call(instance, kVer, {19}).dbl, -2.5);
  // Not assigned, like Hor 19 below: both must still be 0 after the assignments outside the range.
  EXPECT_EQ(host::Call(instance, kVer, {0}).dbl, 0.0);
  EXPECT_EQ(host::Call(instance, kHor, {19}).dbl, 0.0);
}

// ---- sepia ----

using SepiaClassTest = PictureTest;

// Uses fixed numbers in place of the reference. The rectangle is left at its defaults, and the run
// must still reach all three pixels of the row.
TEST_F(SepiaClassTest, DefaultsTheWorkedExamplesAndAnotherDepth) {
  Held instance(host::NewInstance("PictureSepiaYVK"));
  EXPECT_EQ(host::Get(instance, "FactorRed").dbl, 0.299);
  EXPECT_EQ(host::Get(instance, "FactorGreen").dbl, 0.587);
  EXPECT_EQ(host::Get(instance, "FactorBlue").dbl, 0.114);
  // A 24-bit source: white, grey 100 and red.
  Held source(host::NewDibPicture(3, 1, 24));
  host::SetRaw(source, 0, 0, 0xFFFFFF);
  host::SetRaw(source, 1, 0, 0x646464);
  host::SetRaw(source, 2, 0, 0xFF0000);
  host::Set(instance, "SourcePicture", Arg(source.get()));
  ASSERT_TRUE(RunFilter(instance));
  // The factors add up to 1, yet white is expected as 254 and grey 100 as 99, one below the input.
  // Red gives 255 * 0.299 = 76.245, stored as 76.
  EXPECT_EQ(host::Word(Destination(instance), 0, 0), Pixel(254, 254, 254));
  EXPECT_EQ(host::Word(Destination(instance), 1, 0), Pixel(99, 99, 99));
  EXPECT_EQ(host::Word(Destination(instance), 2, 0), Pixel(76, 76, 76));
  host::Set(instance, "SepiaRed", 40);
  host::Set(instance, "SepiaGreen", 20);
  host::Set(instance, "SepiaBlue", -20);
  ASSERT_TRUE(RunFilter(instance));
  // The offsets are added to the grey value of 99 from the first run: 99 + 40 = 139, 99 + 20 = 119
  // and 99 - 20 = 79.
  EXPECT_EQ(host::Word(Destination(instance), 1, 0), Pixel(139, 119, 79));
}

// Compares sepia with the reference on one instance, setting factors, offsets and rectangle anew
// for each size.
TEST_F(SepiaClassTest, MatchesReference) {
  std::mt19937 rng(76);
  std::uniform_real_distribution<double> factor(-1.0, 1.5);
  // Offsets up to 300 either way can push a channel below 0 or above 255 whatever the grey value
  // is.
  std::uniform_int_distribution<int> offset(-300, 300);
  Held instance(host::NewInstance("PictureSepiaYVK"));
  for (auto size : kSizes) {
    const int w = size.first, h = size.second;
    std::uniform_int_distribution<int> edgeX(-2, w + 2), edgeY(-2, h + 2);
    Held source(RandomPicture(w, h, rng));
    const double fr = factor(rng), fg = factor(rng), fb = factor(rng);
    const int sr = offset(rng), sg = offset(rng), sb = offset(rng);
    const int minX = edgeX(rng), minY = edgeY(rng), maxX = edgeX(rng), maxY = edgeY(rng);
    host::Set(instance, "FactorRed", fr);
    host::Set(instance, "FactorGreen", fg);
    host::Set(instance, "FactorBlue", fb);
    // Reads one factor back because these properties have their own accessors; the double must
    // return exactly as it was set.
    EXPECT_EQ(host::Get(instance, "FactorGreen").dbl, fg);
    host::Set(instance, "SepiaRed", sr);
    host::Set(instance, "SepiaGreen", sg);
    host::Set(instance, "SepiaBlue", sb);
    SetRect(instance, minX, minY, maxX, maxY);
    host::Set(instance, "SourcePicture", Arg(source.get()));
    ASSERT_TRUE(RunFilter(instance));
    Image s(source), expected(w, h, host::kFillWord);
    // Factors go in as red, green, blue here, while the class registers them as red, blue, green.
    filters_reference::Sepia(s.rows(), fr, fg, fb, sr, sg, sb, minX, minY, maxX, maxY, expected.rows());
    EXPECT_EQ(FirstDifference(expected, Destination(instance)), "")
        << w << "x" << h << " rect " << minX << "," << minY << "," << maxX << "," << maxY;
  }
}

}  // namespace
