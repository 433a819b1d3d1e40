// Memory block conversions, picture strings and handles, colour statistics and the minimum and maximum
// search end to end through the stand-in host, against the plain transcriptions.
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "support/plugin_test.h"
#include "support/quicktime.h"
#include "tests/reference/memoryblock.h"
#include "tests/reference/minmax.h"
#include "tests/reference/ppic.h"
#include "tests/reference/statistics.h"

namespace {
using DataPlugin = PictureTest;
using host::Arg;

// Rows over words kept row 0 first, as host::Words gives them.
PixelRows RowsOver(std::vector<uint32_t>& words, int width, int height) {
  // The view points into `words` and owns nothing, so the vector must outlive it and must not be
  // resized meanwhile. The rows are 4 * width bytes with no padding, and the negative step goes
  // with row 0 lying first in memory.
  return PixelRows{reinterpret_cast<uint8_t*>(words.data()), -4 * width, width, height};
}

// The caller owns the new block and wraps it in Held. The empty case skips memcpy, because data()
// of an empty vector may be null and memcpy does not accept that even for a size of 0.
REALmemoryBlock BlockOf(const std::vector<uint8_t>& bytes) {
  REALmemoryBlock block = host::NewMemoryBlock(static_cast<int>(bytes.size()));
  if (!bytes.empty()) memcpy(host::BlockData(block), bytes.data(), bytes.size());
  return block;
}

// Returns a copy, so a test can compare the block's contents before and after a call.
std::vector<uint8_t> BytesOf(REALmemoryBlock block) {
  const uint8_t* data = host::BlockData(block);
  return std::vector<uint8_t>(data, data + host::BlockSize(block));
}

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// The colours of any picture, row 0 first, fourth byte 0.
std::vector<uint32_t> ColoursOf(REALpicture p) {
  std::vector<uint32_t> colours;
  for (int y = 0; y < host::Height(p); ++y)
    for (int x = 0; x < host::Width(p); ++x) colours.push_back(host::Colour(p, x, y));
  return colours;
}

// An 8-bit picture of random grey indexes, which every method reads through a 32-bit copy.
REALpicture GreyPicture(int width, int height, std::mt19937& random) {
  REALpicture p = host::NewDibPicture(width, height, 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) host::SetRaw(p, x, y, random() & 0xFF);
  return p;
}

// ---- memory block conversions ----

const char* const kGrayToPicture =
    "MemoryblockGrayToPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, "
    "PixelByteSize as integer) as picture";
const char* const kRGBToPicture =
    "MemoryblockRGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
const char* const kARGBToPicture =
    "MemoryblockARGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, "
    "LittleEndian as boolean) as picture";
const char* const kCopyRGB = "CopyRGBtoMemoryblockYVK(destination as memoryblock, offset as integer) as boolean";
const char* const kCopyARGB =
    "CopyARGBtoMemoryblockYVK(destination as memoryblock, offset as integer, LittleEndian as boolean, AlphaValue as "
    "integer) as boolean";
// The index is the channel number the reference uses: 0 red, 1 green, 2 blue. The colour
// statistics methods further down use the order red, blue, green instead.
const char* const kCopyChannel[3] = {
    "CopyRtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
    "CopyGtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
    "CopyBtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
};

// The two ARGB layouts must stay last, because ReadersMatchReference picks them with `>=
// kARGBBig`.
enum Layout { kGray, kRGB, kARGBBig, kARGBLittle };

// `step` is the distance in bytes between gray pixels. The RGB and ARGB cases fill it in too, but
// their size calculation and calls do not read it.
struct ReadCase {
  Layout layout;
  int width, height, offset, step;
};

// The last gray pixel needs one byte and not a full step: 5 x 3 pixels with a step of 2 take 14 *
// 2 + 1 = 29 bytes. RGB takes three bytes a pixel, so 7 x 5 gives 105. The product is formed in 64
// bits.
int64_t ReadBytesNeeded(const ReadCase& c) {
  int64_t n = static_cast<int64_t>(c.width) * c.height;
  return c.layout == kGray ? (n - 1) * c.step + 1 : n * (c.layout == kRGB ? 3 : 4);
}

// Both ARGB layouts go through one declaration and differ in its last argument, the byte order.
// The returned picture belongs to the caller and is nil if the reader refused.
REALpicture CallReader(const ReadCase& c, REALmemoryBlock block) {
  switch (c.layout) {
    case kGray: return host::CallGlobal(kGrayToPicture, {block, c.offset, c.width, c.height, c.step}).object();
    case kRGB: return host::CallGlobal(kRGBToPicture, {block, c.offset, c.width, c.height}).object();
    case kARGBBig: return host::CallGlobal(kARGBToPicture, {block, c.offset, c.width, c.height, false}).object();
    case kARGBLittle: return host::CallGlobal(kARGBToPicture, {block, c.offset, c.width, c.height, true}).object();
  }
  return nullptr;
}

TEST_F(DataPlugin, ReadersMatchReference) {
  const ReadCase cases[] = {
      {kGray, 7, 5, 0, 1}, {kGray, 5, 3, 3, 2}, {kGray, 4, 4, 1, 3}, {kRGB, 7, 5, 0, 3},
      {kRGB, 9, 2, 5, 3},  {kARGBBig, 6, 4, 2, 4}, {kARGBLittle, 6, 4, 0, 4}, {kARGBLittle, 1, 1, 7, 4},
  };
  std::mt19937 random(1);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                 " offset " + std::to_string(c.offset));
    // The block ends with the last byte the picture needs, so a reader that asks for one byte too
    // many refuses it and the test fails.
    const std::vector<uint8_t> bytes = RandomBytes(random, static_cast<size_t>(c.offset + ReadBytesNeeded(c)));
    Held block(BlockOf(bytes));
    Held picture(CallReader(c, block));
    ASSERT_NE(picture.get(), nullptr);
    ASSERT_EQ(host::Width(picture), c.width);
    ASSERT_EQ(host::Height(picture), c.height);
    std::vector<uint32_t> want(static_cast<size_t>(c.width) * c.height);
    const PixelRows rows = RowsOver(want, c.width, c.height);
    if (c.layout == kGray) data_reference::GrayToPixels(bytes.data(), c.offset, c.step, rows);
    if (c.layout == kRGB) data_reference::RGBToPixels(bytes.data(), c.offset, rows);
    if (c.layout >= kARGBBig) data_reference::ARGBToPixels(bytes.data(), c.offset, c.layout == kARGBLittle, rows);
    // The expected words come from the reference working on the same bytes and offset. The check
    // after it makes sure that reading left the source block unchanged.
    EXPECT_EQ(WordsOf(picture), want);
    EXPECT_EQ(BytesOf(block), bytes);
  }
}

TEST_F(DataPlugin, ReaderExamples) {
  Held rgb(BlockOf({0xFF, 0, 0, 0, 0, 0xFF}));
  Held redBlue(host::CallGlobal(kRGBToPicture, {rgb.get(), 0, 2, 1}).object());
  ASSERT_NE(redBlue.get(), nullptr);
  EXPECT_EQ(WordsOf(redBlue), (std::vector<uint32_t>{0x00FF0000u, 0x000000FFu}));

  // Gray with a step of 3 over RGB data takes each pixel's red byte.
  Held data(BlockOf({10, 20, 30, 40, 50, 60}));
  Held grey(host::CallGlobal(kGrayToPicture, {data.get(), 0, 2, 1, 3}).object());
  ASSERT_NE(grey.get(), nullptr);
  // The bytes at 0 and 3 are 10 and 40, and each is repeated in three channels: 10 = 0x0A and 40 =
  // 0x28.
  EXPECT_EQ(WordsOf(grey), (std::vector<uint32_t>{0x000A0A0Au, 0x00282828u}));
}

// Copies into a block prefilled with random bytes, which must end up exactly as the transcription
// leaves a copy of them: nothing outside the layout written, alpha kept for AlphaValue outside 0 ... 255.
TEST_F(DataPlugin, WritersMatchReference) {
  struct Case {
    int kind;  // 0 RGB, 1 ARGB, 2 channel
    int offset;
    bool littleEndian;
    int alpha;
    int channel, step;
  } cases[] = {
      {0, 0, false, 0, 0, 0},   {0, 5, false, 0, 0, 0},    {1, 0, true, 255, 0, 0},  {1, 3, true, -1, 0, 0},
      {1, 0, false, 255, 0, 0}, {1, 1, false, -1, 0, 0},   {1, 0, false, 256, 0, 0}, {1, 2, true, 0, 0, 0},
      {2, 0, false, 0, 0, 1},   {2, 1, false, 0, 1, 3},    {2, 4, false, 0, 2, 4},   {2, 0, false, 0, 2, 2},
  };
  std::mt19937 random(2);
  const int width = 9, height = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " offset " + std::to_string(c.offset) + " alpha " + std::to_string(c.alpha) +
                 " channel " + std::to_string(c.channel));
    Held picture(RandomPicture(width, height, random));
    std::vector<uint32_t> words = WordsOf(picture);
    const PixelRows rows = RowsOver(words, width, height);
    const int n = width * height;
    // For the 36 pixels that is 108 bytes as RGB and 144 as ARGB; a channel with a step of 3 takes
    // 35 * 3 + 1 = 106.
    const int needed = c.kind == 0 ? 3 * n : c.kind == 1 ? 4 * n : (n - 1) * c.step + 1;
    std::vector<uint8_t> want = RandomBytes(random, static_cast<size_t>(c.offset + needed));
    // The block starts as a copy of `want`. The plug-in then writes into the block and the
    // reference into `want`, so bytes both should skip, such as those before the offset or between
    // steps, still have to agree.
    Held block(BlockOf(want));
    host::Value result;
    if (c.kind == 0) {
      result = host::Call(picture, kCopyRGB, {block.get(), c.offset});
      data_reference::PixelsToRGB(rows, want.data(), c.offset);
    } else if (c.kind == 1) {
      result = host::Call(picture, kCopyARGB, {block.get(), c.offset, c.littleEndian, c.alpha});
      data_reference::PixelsToARGB(rows, want.data(), c.offset, c.littleEndian, c.alpha);
    } else {
      result = host::Call(picture, kCopyChannel[c.channel], {block.get(), c.offset, c.step});
      data_reference::PixelsToChannel(rows, c.channel, want.data(), c.offset, c.step);
    }
    EXPECT_TRUE(result.boolean());
    // The returned word has to be exactly 1, not just something other than zero.
    EXPECT_EQ(result.word(), 1u);
    EXPECT_EQ(BytesOf(block), want);
  }
}

TEST_F(DataPlugin, ARGBLittleEndianWithAlpha255IsThePixelWords) {
  std::mt19937 random(3);
  Held picture(RandomPicture(5, 3, random));
  // 5 * 3 pixels of four bytes make 60.
  Held block(host::NewMemoryBlock(60));
  ASSERT_TRUE(host::Call(picture, kCopyARGB, {block.get(), 0, true, 255}).boolean());
  std::vector<uint32_t> words(15);
  // In little-endian order the bytes run blue, green, red, alpha, which a little-endian processor
  // reads back as 0xAARRGGBB. That is why the block can be compared as whole words.
  memcpy(words.data(), host::BlockData(block), 60);
  std::vector<uint32_t> want = WordsOf(picture);
  for (uint32_t& w : want) w = (w & 0xFFFFFFu) | 0xFF000000u;
  EXPECT_EQ(words, want);
}

TEST_F(DataPlugin, RGBRoundTripAndConvertedPictures) {
  std::mt19937 random(4);
  Held picture(RandomPicture(11, 7, random));
  // Three spare bytes come first and 11 * 7 * 3 = 231 pixel bytes follow. Writer and reader must
  // both get the offset 3, or the channels would shift.
  Held block(host::NewMemoryBlock(3 + 11 * 7 * 3));
  ASSERT_TRUE(host::Call(picture, kCopyRGB, {block.get(), 3}).boolean());
  Held back(host::CallGlobal(kRGBToPicture, {block.get(), 3, 11, 7}).object());
  ASSERT_NE(back.get(), nullptr);
  std::vector<uint32_t> want = WordsOf(picture);
  // RGB data has no fourth byte, so what the source held there is lost on the way.
  for (uint32_t& w : want) w &= 0xFFFFFFu;
  EXPECT_EQ(WordsOf(back), want);

  // A non-32-bit picture is copied out through its 32-bit conversion.
  Held grey(GreyPicture(6, 5, random));
  Held greyBlock(host::NewMemoryBlock(6 * 5 * 3));
  ASSERT_TRUE(host::Call(grey, kCopyRGB, {greyBlock.get(), 0}).boolean());
  Held greyBack(host::CallGlobal(kRGBToPicture, {greyBlock.get(), 0, 6, 5}).object());
  ASSERT_NE(greyBack.get(), nullptr);
  EXPECT_EQ(WordsOf(greyBack), ColoursOf(grey));
}

// Blocks too short by one byte, negative offsets, steps of 0 or below, nil blocks and pictures, empty
// sizes: nil or false, nothing written into the block, no picture made.
TEST_F(DataPlugin, BadMemoryBlockArgumentsFail) {
  std::mt19937 random(5);
  const std::vector<uint8_t> bytes = RandomBytes(random, 24);
  Held block(BlockOf(bytes));  // 24 bytes: 2 x 2 ARGB, 2 x 4 RGB, or 24 gray pixels
  struct Reader {
    const char* what;
    const char* declaration;
    std::vector<Arg> args;
  };
  // The short cases ask for 25 of the 24 bytes: 1 + 2 * 4 * 3 for RGB, 1 + 2 * 3 * 4 for ARGB and
  // (5 - 1) * 6 + 1 for gray. The huge case needs 2^34 bytes, which would wrap to 0 in 32 bits and
  // then seem to fit.
  const Reader readers[] = {
      {"nil block", kRGBToPicture, {nullptr, 0, 1, 1}},
      {"RGB short by one", kRGBToPicture, {block.get(), 1, 2, 4}},
      {"RGB 3 x 3", kRGBToPicture, {block.get(), 0, 3, 3}},
      {"negative offset", kRGBToPicture, {block.get(), -1, 1, 1}},
      {"width 0", kRGBToPicture, {block.get(), 0, 0, 1}},
      {"height -1", kRGBToPicture, {block.get(), 0, 1, -1}},
      {"ARGB short by one", kARGBToPicture, {block.get(), 1, 2, 3, true}},
      {"huge ARGB", kARGBToPicture, {block.get(), 0, 0x10000, 0x10000, false}},
      {"gray short by one", kGrayToPicture, {block.get(), 0, 5, 1, 6}},
      {"gray step 0", kGrayToPicture, {block.get(), 0, 2, 1, 0}},
      {"gray step -1", kGrayToPicture, {block.get(), 0, 2, 1, -1}},
      {"gray offset past the end", kGrayToPicture, {block.get(), 24, 1, 1, 1}},
  };
  for (const Reader& r : readers) {
    EXPECT_EQ(host::CallGlobal(r.declaration, r.args).object(), nullptr) << r.what;
  }
  // An exact fit succeeds, so the failures above are about the sizes.
  Held fits(host::CallGlobal(kGrayToPicture, {block.get(), 2, 4, 1, 7}).object());
  // 2 + (4 - 1) * 7 + 1 = 24, so the last pixel is the last byte of the block.
  EXPECT_NE(fits.get(), nullptr);

  Held picture(RandomPicture(2, 3, random));  // 18 RGB bytes, 24 ARGB bytes
  struct Writer {
    const char* what;
    REALpicture picture;
    const char* declaration;
    std::vector<Arg> args;
  };
  // The picture's six pixels need 7 + 18 = 25 bytes in the first case and 1 + 24 = 25 in the two
  // ARGB cases, one more than the block has.
  const Writer writers[] = {
      {"RGB short by one", picture, kCopyRGB, {block.get(), 7}},
      {"RGB negative offset", picture, kCopyRGB, {block.get(), -1}},
      {"RGB nil block", picture, kCopyRGB, {nullptr, 0}},
      {"ARGB short by one", picture, kCopyARGB, {block.get(), 1, true, 255}},
      {"ARGB big-endian short by one", picture, kCopyARGB, {block.get(), 1, false, -1}},
      {"red short by one", picture, kCopyChannel[0], {block.get(), 0, 5}},
      {"green step 0", picture, kCopyChannel[1], {block.get(), 0, 0}},
      {"blue step -2", picture, kCopyChannel[2], {block.get(), 0, -2}},
      {"blue offset past the end", picture, kCopyChannel[2], {block.get(), 24, 1}},
  };
  // The block is compared after each refused call, so a writer that copied some pixels before
  // noticing the end would be caught at the case that did it.
  for (const Writer& w : writers) {
    host::Value result = host::Call(w.picture, w.declaration, w.args);
    EXPECT_FALSE(result.boolean()) << w.what;
    EXPECT_EQ(result.word(), 0u) << w.what;
    EXPECT_EQ(BytesOf(block), bytes) << w.what;
  }
  // With a nil picture the block is large enough for the arguments given, so the refusal has to
  // come from the missing picture.
  EXPECT_FALSE(host::CallExtension("Picture", nullptr, kCopyRGB, {block.get(), 0}).boolean());
  EXPECT_FALSE(host::CallExtension("Picture", nullptr, kCopyARGB, {block.get(), 0, true, 255}).boolean());
  EXPECT_FALSE(host::CallExtension("Picture", nullptr, kCopyChannel[0], {block.get(), 0, 1}).boolean());
  EXPECT_EQ(BytesOf(block), bytes);
  // A picture that cannot be made: nil, and nothing left behind.
  host::FailPicturesAfter(0);
  // 2 x 4 RGB pixels fill the 24 bytes exactly, so the sizes are fine and the nil comes from the
  // failed creation.
  EXPECT_EQ(host::CallGlobal(kRGBToPicture, {block.get(), 0, 2, 4}).object(), nullptr);
}

// ---- picture strings and native handles ----

const char* const kToString = "PicturetoBinaryStringYVK(p as picture) as string";
const char* const kFromString = "BinaryStringtoPictureYVK(data as String) as Picture";

// The iterator pair keeps zero bytes; building the string from a character pointer would stop at
// the first one.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Length, width, height and data offset are big-endian fields at bytes 4, 8, 12 and 20. The tests
// below can therefore change a small value by its last byte alone: 7 for the length, 11 for the
// width, 23 for the data offset.
const std::vector<uint8_t> kRedBlue = {
    0x50, 0x50, 0x49, 0x43, 0x00, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF};

// The input string is held just for the call. The picture passes to the caller, so a test that
// expects one wraps it in Held.
REALpicture FromString(const std::vector<uint8_t>& bytes) {
  HeldString data(host::NewString(Text(bytes), 0xFFFF));
  return host::CallGlobal(kFromString, {data.get()}).object();
}

TEST_F(DataPlugin, PictureStringExample) {
  Held picture(host::NewPicture(2, 1));
  // The 0x12 in the fourth byte must not reach the string, and it is 0 after reading back.
  host::SetWords(picture, {0x12FF0000u, 0x000000FFu});
  HeldString text(host::CallGlobal(kToString, {picture.get()}).string());
  ASSERT_NE(text.get(), nullptr);
  EXPECT_EQ(host::Bytes(text.get()), Text(kRedBlue));
  EXPECT_EQ(host::Encoding(text.get()), 0xFFFFu);

  Held back(host::CallGlobal(kFromString, {text.get()}).object());
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(host::Depth(back), 32);
  EXPECT_EQ(WordsOf(back), (std::vector<uint32_t>{0x00FF0000u, 0x000000FFu}));
}

TEST_F(DataPlugin, PictureStringsMatchReference) {
  std::mt19937 random(6);
  const int sizes[][2] = {{1, 1}, {5, 3}, {16, 9}, {33, 2}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    Held picture(RandomPicture(size[0], size[1], random));
    std::vector<uint32_t> words = WordsOf(picture);
    // The expected bytes are made from a copy of the picture's words, so the two writers share no
    // data.
    const std::vector<uint8_t> want = data_reference::PictureToPpic(RowsOver(words, size[0], size[1]));
    HeldString text(host::CallGlobal(kToString, {picture.get()}).string());
    ASSERT_NE(text.get(), nullptr);
    EXPECT_EQ(host::Bytes(text.get()), Text(want));
    Held back(host::CallGlobal(kFromString, {text.get()}).object());
    ASSERT_NE(back.get(), nullptr);
    // The comparison is with the reference reader and not with `words`, whose random fourth bytes
    // are not kept in the string.
    EXPECT_EQ(WordsOf(back), data_reference::PpicToPicture(want).pixels);
  }
  // A non-32-bit picture is written through its 32-bit conversion.
  Held grey(GreyPicture(4, 3, random));
  HeldString text(host::CallGlobal(kToString, {grey.get()}).string());
  ASSERT_NE(text.get(), nullptr);
  Held back(host::CallGlobal(kFromString, {text.get()}).object());
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(WordsOf(back), ColoursOf(grey));
}

TEST_F(DataPlugin, PictureStringReaderHonoursTheDataOffset) {
  std::vector<uint8_t> bytes(kRedBlue.begin(), kRedBlue.begin() + 40);
  bytes[7] = 50;  // length 50
  bytes[23] = 44;  // data at 44
  // The four 0xEE bytes fill positions 40 to 43 and the pixels take 44 to 49, which makes up the
  // length of 50. A reader that assumed offset 40 would return 0xEEEEEE as its first pixel.
  for (uint8_t b : {0xEE, 0xEE, 0xEE, 0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}) bytes.push_back(b);
  Held picture(FromString(bytes));
  ASSERT_NE(picture.get(), nullptr);
  EXPECT_EQ(WordsOf(picture), (std::vector<uint32_t>{0x00010203u, 0x00040506u}));
}

TEST_F(DataPlugin, MalformedPictureStringsGiveNil) {
  std::vector<uint8_t> longer = kRedBlue, shorter = kRedBlue, magic = kRedBlue, wrapping = kRedBlue,
                       zeroWidth = kRedBlue, pastEnd = kRedBlue;
  longer.push_back(0);
  shorter.pop_back();
  magic[0] = 'Q';
  // Width 0x55555556, height 1: 3 x width x height = 2^32 + 2, which wraps to 2 in 32 bits.
  wrapping[8] = 0x55, wrapping[9] = 0x55, wrapping[10] = 0x55, wrapping[11] = 0x56;
  zeroWidth[11] = 0;
  // 0x29 is 41, and 41 + 6 = 47 is more than the 46 bytes, although the length field is still
  // right.
  pastEnd[23] = 0x29;  // pixel data end one byte past the string
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"one byte longer", longer}, {"one byte shorter", shorter}, {"wrong magic", magic},
               {"empty", {}},              {"size wraps", wrapping},      {"width 0", zeroWidth},
               {"data past the end", pastEnd}};
  // Each string differs from the good one in a single respect or is empty, so a failure names the
  // check that let it through.
  for (const auto& c : cases) EXPECT_EQ(FromString(c.bytes), nullptr) << c.what;
  EXPECT_EQ(host::CallGlobal(kFromString, {nullptr}).object(), nullptr);
  EXPECT_EQ(host::CallGlobal(kToString, {nullptr}).string(), nullptr);
  // A picture that cannot be made: nil, and nothing left behind.
  host::FailPicturesAfter(0);
  EXPECT_EQ(FromString(kRedBlue), nullptr);
}

TEST_F(DataPlugin, StorageKindHandleAndMask) {
  Held picture(host::NewPicture(3, 2));
  EXPECT_EQ(host::Call(picture, "DataTypeYVK as integer").integer(), 5);
  // The script integer has 32 bits, so the expected handle is cut to 32 bits before comparing.
  EXPECT_EQ(host::Call(picture, "DataHandleYVK as integer").word(),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host::DibHandle(picture))));
  Held other(host::NewDibPicture(3, 2, 32, 9));
  // The answer follows the 9 given when the picture was made, so the method has to report the
  // stored kind and not a constant.
  EXPECT_EQ(host::Call(other, "DataTypeYVK as integer").integer(), 9);
  // Here -1 stands for a nil picture, for the kind as well as for the handle.
  EXPECT_EQ(host::CallExtension("Picture", nullptr, "DataTypeYVK as integer").integer(), -1);
  EXPECT_EQ(host::CallExtension("Picture", nullptr, "DataHandleYVK as integer").integer(), -1);

  // Asking never creates a mask: the second answer is still false.
  EXPECT_EQ(host::Call(picture, "HasMaskYVK as boolean").word(), 0u);
  EXPECT_EQ(host::Call(picture, "HasMaskYVK as boolean").word(), 0u);
  Held mask(host::NewPicture(3, 2));
  host::SetPictureMask(picture, mask);
  EXPECT_EQ(host::Call(picture, "HasMaskYVK as boolean").word(), 1u);
  EXPECT_EQ(host::RefCount(mask.get()), 2);  // the test's and the picture's: the method released its own
  EXPECT_FALSE(host::CallExtension("Picture", nullptr, "HasMaskYVK as boolean").boolean());

  EXPECT_EQ(host::Call(picture, "PicHandleYVK as picture").object(), nullptr);
  EXPECT_EQ(host::Call(picture, "PicHandleDataYVK as string").string(), nullptr);
}

// A picture in the stand-in QuickTime's own QuickDraw format: a 2-byte size, the frame as big-endian
// top, left, bottom, right, then red, green, blue per pixel from the top row.
std::vector<uint8_t> QuickDrawPicture(int top, int left, const std::vector<std::vector<uint32_t>>& rows) {
  // Needs at least one row, and rows of equal length, because the width is taken from the first
  // one alone.
  const int height = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
  std::vector<uint8_t> bytes = {0, 0};
  for (int v : {top, left, top + height, left + width}) {
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
  }
  for (const auto& row : rows)
    for (uint32_t c : row) {
      bytes.push_back(static_cast<uint8_t>(c >> 16));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
      bytes.push_back(static_cast<uint8_t>(c));
    }
  // The size goes in last, when the total is known, and counts its own two bytes. The 3 x 2
  // picture below has 2 + 8 + 18 = 28 bytes, stored as 00 1C. Two bytes limit a picture to 65535
  // bytes.
  bytes[0] = static_cast<uint8_t>(bytes.size() >> 8);
  bytes[1] = static_cast<uint8_t>(bytes.size());
  return bytes;
}

const char* const kFromPicHandle = "BuildPictureWithPicHandleDataYVK(data as string) as picture";

REALpicture FromPicHandleData(const std::vector<uint8_t>& bytes) {
  HeldString data(host::NewString(Text(bytes), 0xFFFF));
  return host::CallGlobal(kFromPicHandle, {data.get()}).object();
}

// QuickTime is looked for at first use, and a found one is kept: the plug-in is loaded afresh so that
// this test first sees no QuickTime, then the stand-in installed into the prefix.
TEST_F(DataPlugin, QuickDrawPictureDataThroughQuickTime) {
  // QuickTime has to be gone before the plug-in is loaded again, and the unloading drops one that
  // an earlier test may have made it find.
  RemoveQuickTime();
  host::Unload();
  ASSERT_TRUE(host::Load(kPicturePlugin));
  // The frame starts at top 5 and left 7, so a reader that took bottom and right for the size
  // would get 10 x 7 and not 3 x 2.
  const std::vector<uint8_t> data = QuickDrawPicture(5, 7, {{0x102030, 0xFFFFFF, 0x000001}, {0xFF0000, 0x00FF00, 0x0000FF}});
  EXPECT_EQ(FromPicHandleData(data), nullptr);

  ASSERT_TRUE(InstallQuickTime());
  Held picture(FromPicHandleData(data));
  ASSERT_NE(picture.get(), nullptr);
  EXPECT_EQ(host::Width(picture), 3);
  EXPECT_EQ(host::Height(picture), 2);
  EXPECT_EQ(WordsOf(picture), (std::vector<uint32_t>{0x102030, 0xFFFFFF, 0x000001, 0xFF0000, 0x00FF00, 0x0000FF}));
  // The temporary handle is disposed of and the graphics world is the one before the call.
  EXPECT_EQ(QuickTimeLiveHandles(), 0);
  // GetModuleHandleA finds a module that is already loaded and does not load one, so a result here
  // shows that the plug-in itself brought the library in.
  HMODULE quickTime = GetModuleHandleA("QuickTime.qts");
  ASSERT_NE(quickTime, nullptr);
  auto world = reinterpret_cast<void(__cdecl*)(void**, void**)>(
      reinterpret_cast<void*>(GetProcAddress(quickTime, "StandInGraphicsWorld")));
  ASSERT_NE(world, nullptr);
  void *port = nullptr, *device = nullptr, *portAfter = nullptr, *deviceAfter = nullptr;
  // Records the current port and device before the second conversion, to be compared with those
  // after it.
  world(&port, &device);
  Held again(FromPicHandleData(data));
  world(&portAfter, &deviceAfter);
  EXPECT_EQ(portAfter, port);
  EXPECT_EQ(deviceAfter, device);

  // Data QuickTime cannot convert, and the empty string: nil, with the handle disposed of all the same.
  std::vector<uint8_t> truncated(data.begin(), data.end() - 1);
  // One pixel byte is missing, so the size field says 28 while there are 27 bytes.
  EXPECT_EQ(FromPicHandleData(truncated), nullptr);
  EXPECT_EQ(host::CallGlobal(kFromPicHandle, {nullptr}).object(), nullptr);
  EXPECT_EQ(QuickTimeLiveHandles(), 0);

  // A host that makes no picture of the converted DIB: nil, and the DIB is freed, not leaked.
  host::Config noDibPictures;
  // Hiding this host service lets QuickTime's conversion succeed and the step after it fail, which
  // is the path where the DIB has to be released by the plug-in.
  noDibPictures.hiddenServices = {"REALBuildPictureFromDIB"};
  ASSERT_TRUE(host::Load(kPicturePlugin, noDibPictures));
  EXPECT_EQ(FromPicHandleData(data), nullptr);
  // Uses the module handle from above, so the library must still be loaded after the plug-in was
  // loaded again.
  auto lastDib = reinterpret_cast<HGLOBAL(__cdecl*)()>(reinterpret_cast<void*>(GetProcAddress(quickTime, "StandInLastDib")));
  ASSERT_NE(lastDib, nullptr);
  ASSERT_NE(lastDib(), nullptr);
  // GlobalSize returns 0 for a handle that is no longer valid. The check before it rules out a
  // null handle, for which the size would be 0 as well.
  EXPECT_EQ(GlobalSize(lastDib()), 0u) << "the DIB was freed";
  EXPECT_EQ(QuickTimeLiveHandles(), 0);
  RemoveQuickTime();
  // Loads the plug-in with the full set of host services again, so the call below does not run
  // with the hidden one.
  ASSERT_TRUE(host::Load(kPicturePlugin));

  EXPECT_EQ(host::CallGlobal("BuildPictureWithGWorldHandleYVK(handle as integer, ByPassOwernerShip as boolean) as "
                             "picture",
                             {0, true})
                .object(),
            nullptr);
}

// ---- colour statistics and channel operations ----

const char* const kCountColor = "CountColorYVK(col as color) as integer";
// The blocks are returned in the order red, blue, green, and the tables and pictures of the next
// two methods are passed in that order too. Swapping the last two arguments still gives valid
// calls, with wrong colours.
const char* const kCountColors =
    "CountColorsYVK(byref red as memoryblock, byref blue as memoryblock, byref green as memoryblock, byref count as "
    "integer)";
const char* const kTransform = "TransformColorsYVK(red as memoryblock, blue as memoryblock, green as memoryblock) as picture";
const char* const kCombine = "CombinePicturesYVK(red as picture, blue as picture, green as picture) as picture";

TEST_F(DataPlugin, CountColor) {
  Held plain(host::NewPicture(4, 3));
  host::SetWords(plain, std::vector<uint32_t>(12, 0x00336699u));
  host::SetWord(plain, 1, 1, 0x7F336699u);  // the fourth byte is ignored
  // The 12 pixels include the one whose fourth byte was set. The second query has a top byte of
  // its own and must match none of them.
  EXPECT_EQ(host::Call(plain, kCountColor, {0x336699u}).integer(), 12);
  EXPECT_EQ(host::Call(plain, kCountColor, {0x01336699u}).integer(), 0);

  std::mt19937 random(7);
  Held picture(RandomPicture(9, 8, random));
  std::vector<uint32_t> words = WordsOf(picture);
  const uint32_t colour = words[17] & 0xFFFFFFu;
  // Together with word 17 this makes at least three pixels of the colour, two of them with a
  // fourth byte that must be ignored. In a random picture a colour might otherwise occur just
  // once.
  words[3] = words[40] = colour | 0xAB000000u;
  host::SetWords(picture, words);
  EXPECT_EQ(host::Call(picture, kCountColor, {colour}).integer(),
            data_reference::CountColor(RowsOver(words, 9, 8), colour));
  EXPECT_EQ(host::CallExtension("Picture", nullptr, kCountColor, {0u}).integer(), -1);

  // An 8-bit picture is counted through its 32-bit copy.
  Held grey(GreyPicture(5, 4, random));
  const std::vector<uint32_t> colours = ColoursOf(grey);
  EXPECT_EQ(host::Call(grey, kCountColor, {colours[6]}).integer(), std::count(colours.begin(), colours.end(), colours[6]));
}

TEST_F(DataPlugin, CountColorsFillsThreeHistograms) {
  std::mt19937 random(8);
  for (int size : {0, 1}) {
    const int width = size ? 23 : 3, height = size ? 17 : 2;
    Held picture(RandomPicture(width, height, random));
    // The variables hold blocks already: the method releases them.
    REALmemoryBlock red = host::NewMemoryBlock(4), blue = host::NewMemoryBlock(4), green = nullptr;
    int32_t count = 12345;
    host::Call(picture, kCountColors, {Arg::ByRef(&red), Arg::ByRef(&blue), Arg::ByRef(&green), Arg::ByRef(&count)});
    // The holders are made after the call, because the call replaces the pointers in the three
    // variables. Holders made earlier would keep the old blocks, which the method has released.
    Held r(red), b(blue), g(green);
    EXPECT_EQ(count, width * height);
    ASSERT_TRUE(red && blue && green);
    // 256 counters of four bytes.
    ASSERT_EQ(host::BlockSize(red), 1024);
    uint32_t want[3][256];
    std::vector<uint32_t> words = WordsOf(picture);
    // The reference wants red, green, blue, while `want` is indexed like `blocks`, red, blue,
    // green. Hence index 2 is passed second.
    data_reference::CountColors(RowsOver(words, width, height), want[0], want[2], want[1]);  // red, green, blue
    const REALmemoryBlock blocks[3] = {red, blue, green};
    for (int c = 0; c < 3; ++c) {
      std::vector<uint32_t> counters(256);
      memcpy(counters.data(), host::BlockData(blocks[c]), 1024);
      EXPECT_EQ(counters, std::vector<uint32_t>(want[c], want[c] + 256)) << c;
    }
  }
}

TEST_F(DataPlugin, CountColorsOfNilReportsMinusOneAndNilBlocks) {
  REALmemoryBlock red = host::NewMemoryBlock(8), blue = nullptr, green = host::NewMemoryBlock(8);
  int32_t count = 7;
  host::CallExtension("Picture", nullptr, kCountColors,
                      {Arg::ByRef(&red), Arg::ByRef(&blue), Arg::ByRef(&green), Arg::ByRef(&count)});
  // A nil picture still sets all four variables: the count becomes -1, and blocks that were there
  // before the call are replaced by nil.
  EXPECT_EQ(count, -1);
  EXPECT_EQ(red, nullptr);
  EXPECT_EQ(blue, nullptr);
  EXPECT_EQ(green, nullptr);
}

TEST_F(DataPlugin, TransformColors) {
  std::mt19937 random(9);
  Held picture(RandomPicture(13, 6, random));
  std::vector<uint32_t> words = WordsOf(picture);
  std::vector<uint8_t> identity(256);
  for (int v = 0; v < 256; ++v) identity[v] = static_cast<uint8_t>(v);
  Held same(BlockOf(identity));
  Held copy(host::Call(picture, kTransform, {same.get(), same.get(), same.get()}).object());
  ASSERT_NE(copy.get(), nullptr);
  std::vector<uint32_t> want = words;
  // Identity tables keep the three channels, but the fourth byte becomes 0.
  for (uint32_t& w : want) w &= 0xFFFFFFu;
  EXPECT_EQ(WordsOf(copy), want);

  // Three different tables, longer than 256 bytes, in the order red, blue, green.
  const std::vector<uint8_t> red = RandomBytes(random, 256), blue = RandomBytes(random, 300),
                             green = RandomBytes(random, 257);
  Held r(BlockOf(red)), b(BlockOf(blue)), g(BlockOf(green));
  Held mapped(host::Call(picture, kTransform, {r.get(), b.get(), g.get()}).object());
  ASSERT_NE(mapped.get(), nullptr);
  // The reference reads from the same tables in the plug-in's order and writes over the 78 words
  // of `want`. The bytes past 256 in the blue and green tables are there to show that longer
  // blocks are accepted.
  data_reference::TransformColors(RowsOver(words, 13, 6), red.data(), blue.data(), green.data(), RowsOver(want, 13, 6));
  EXPECT_EQ(WordsOf(mapped), want);

  // Nil or short tables, or a nil picture: nil.
  Held shortTable(BlockOf(std::vector<uint8_t>(255, 1)));
  // With 255 bytes there is no entry for the channel value 255, so the table is refused even if
  // the picture has no such value.
  EXPECT_EQ(host::Call(picture, kTransform, {r.get(), b.get(), shortTable.get()}).object(), nullptr);
  EXPECT_EQ(host::Call(picture, kTransform, {r.get(), nullptr, g.get()}).object(), nullptr);
  EXPECT_EQ(host::CallExtension("Picture", nullptr, kTransform, {r.get(), b.get(), g.get()}).object(), nullptr);
  host::FailPicturesAfter(0);
  EXPECT_EQ(host::Call(picture, kTransform, {r.get(), b.get(), g.get()}).object(), nullptr);
}

TEST_F(DataPlugin, CombinePictures) {
  std::mt19937 random(10);
  Held red(RandomPicture(8, 5, random)), blue(RandomPicture(8, 5, random)), green(RandomPicture(8, 5, random));
  Held combined(host::CallGlobal(kCombine, {red.get(), blue.get(), green.get()}).object());
  ASSERT_NE(combined.get(), nullptr);
  // 40 is 8 x 5, the size shared by the three pictures.
  std::vector<uint32_t> r = WordsOf(red), b = WordsOf(blue), g = WordsOf(green), want(40);
  data_reference::CombinePictures(RowsOver(r, 8, 5), RowsOver(b, 8, 5), RowsOver(g, 8, 5), RowsOver(want, 8, 5));
  EXPECT_EQ(WordsOf(combined), want);

  // One picture in the three roles gives itself back with the fourth byte 0, so the method must
  // cope with one object passed several times.
  Held self(host::CallGlobal(kCombine, {red.get(), red.get(), red.get()}).object());
  ASSERT_NE(self.get(), nullptr);
  for (uint32_t& w : r) w &= 0xFFFFFFu;
  EXPECT_EQ(WordsOf(self), r);

  Held grey(GreyPicture(8, 5, random));  // read through its 32-bit copy
  Held fromGrey(host::CallGlobal(kCombine, {grey.get(), grey.get(), grey.get()}).object());
  ASSERT_NE(fromGrey.get(), nullptr);
  EXPECT_EQ(WordsOf(fromGrey), ColoursOf(grey));

  Held small(RandomPicture(8, 4, random));
  // The picture with a row less stands first for green and then for red, so the size check may not
  // depend on which argument differs.
  EXPECT_EQ(host::CallGlobal(kCombine, {red.get(), blue.get(), small.get()}).object(), nullptr);
  EXPECT_EQ(host::CallGlobal(kCombine, {small.get(), blue.get(), green.get()}).object(), nullptr);
  EXPECT_EQ(host::CallGlobal(kCombine, {red.get(), nullptr, green.get()}).object(), nullptr);
  host::FailPicturesAfter(0);
  EXPECT_EQ(host::CallGlobal(kCombine, {red.get(), blue.get(), green.get()}).object(), nullptr);
}

// ---- PictureMinMaxYVK ----

const char* const kProperties[24] = {
    "RedMaxX",   "RedMaxY",   "RedMax",   "RedMinX",   "RedMinY",   "RedMin",
    "GreenMaxX", "GreenMaxY", "GreenMax", "GreenMinX", "GreenMinY", "GreenMin",
    "BlueMaxX",  "BlueMaxY",  "BlueMax",  "BlueMinX",  "BlueMinY",  "BlueMin",
    "SumMaxX",   "SumMaxY",   "SumMax",   "SumMinX",   "SumMinY",   "SumMin"};
// The position in this list is the search number given to the reference, and the class record is
// expected to list its methods in the same order. Reordering the entries would pair a search with
// the wrong expectation.
const char* const kSearches[15] = {
    "FindAll(p as picture) as boolean",      "FindRed(p as picture) as boolean",
    "FindGreen(p as picture) as boolean",    "FindBlue(p as picture) as boolean",
    "FindSum(p as picture) as boolean",      "FindMinRed(p as picture) as boolean",
    "FindMinGreen(p as picture) as boolean", "FindMinBlue(p as picture) as boolean",
    "FindMinSum(p as picture) as boolean",   "FindMinAll(p as picture) as boolean",
    "FindMaxRed(p as picture) as boolean",   "FindMaxGreen(p as picture) as boolean",
    "FindMaxBlue(p as picture) as boolean",  "FindMaxSum(p as picture) as boolean",
    "FindMaxAll(p as picture) as boolean"};

TEST_F(DataPlugin, MinMaxClassRecord) {
  const host::ClassInfo* c = host::FindClass("PictureMinMaxYVK");
  ASSERT_NE(c, nullptr);
  // 24 integers of four bytes.
  EXPECT_EQ(c->dataSize, 96u);
  ASSERT_EQ(c->properties.size(), 24u);
  for (int i = 0; i < 24; ++i) {
    const PropertyEntry& p = c->properties[i];
    EXPECT_STREQ(p.name, kProperties[i]);
    EXPECT_STREQ(p.type, "Integer");
    EXPECT_EQ(p.getter, StandardAccessor);
    EXPECT_EQ(p.setter, StandardAccessor);
    // Property i lies at byte 4 * i of the instance data, so RedMin, at index 5, is at byte 20.
    // With standard accessors this offset alone decides which value a script reads.
    EXPECT_EQ(p.param, 4u * i);
  }
  // The 15 searches and Close, which comes last.
  ASSERT_EQ(c->methods.size(), 16u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(c->methods[i].declaration, kSearches[i]);
  EXPECT_EQ(c->methods[15].declaration, "Close");
}

// Reads through the host's property access in the order of kProperties, so the result can be
// compared directly with the reference's 24 values.
std::vector<int32_t> Properties(REALobject instance) {
  std::vector<int32_t> values;
  for (const char* name : kProperties) values.push_back(host::Get(instance, name).integer());
  return values;
}

// Each search on a random picture (values in a narrow range, so extremes tie and are found late), on a
// grey picture read through its 32-bit copy, and on nil: the covered properties as the transcription
// gives them, every other property as it was set.
TEST_F(DataPlugin, MinMaxSearchesWriteTheirSubset) {
  Held instance(host::NewInstance("PictureMinMaxYVK"));
  ASSERT_NE(instance.get(), nullptr);
  // A new instance has to start with zeros, before a search has run.
  EXPECT_EQ(Properties(instance), std::vector<int32_t>(24, 0));

  std::mt19937 random(11);
  Held picture(host::NewPicture(19, 12));
  std::vector<uint32_t> words(19 * 12);
  // Channels get values from 0x60 to 0x67. With eight values for 228 pixels the extremes occur
  // many times, so the comparison also settles which of several equal pixels supplies the
  // position. The fourth byte is random and must not count toward the sums.
  for (uint32_t& w : words) w = (random() & 0xFF000000u) | (0x00606060u + (random() & 0x00070707u));
  host::SetWords(picture, words);
  Held grey(GreyPicture(7, 6, random));
  std::vector<uint32_t> greyColours = ColoursOf(grey);
  const struct {
    const char* what;
    REALpicture picture;
    std::vector<uint32_t>* words;
    int width, height;
  } inputs[] = {{"random", picture, &words, 19, 12}, {"grey", grey, &greyColours, 7, 6}, {"nil", nullptr, nullptr, 0, 0}};

  for (int search = 0; search < 15; ++search) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(kSearches[search]) + " on " + input.what);
      std::vector<int32_t> want(24);
      for (int i = 0; i < 24; ++i) {
        // Start values of 5000 and up lie above any channel value, any sum (at most 765) and any
        // coordinate of these pictures, so a property the search did not write is easy to tell
        // from one it did. Adding 7 * i keeps neighbours apart, and adding the search number
        // changes them from one search to the next.
        want[i] = 5000 + 7 * i + search;
        host::Set(instance, kProperties[i], Arg(want[i]));
      }
      PixelRows rows{};
      if (input.words) rows = RowsOver(*input.words, input.width, input.height);
      // The reference updates `want` in place, so properties outside the search keep their start
      // values. A nil picture is passed as a null pointer, and the reference then decides what the
      // properties should hold.
      data_reference::ApplySearch(search, input.words ? &rows : nullptr, want.data());
      host::Value result = host::Call(instance, kSearches[search], {input.picture});
      // The returned word tells a picture from nil: 1 for the random and the grey input, 0 for
      // nil.
      EXPECT_EQ(result.word(), input.picture ? 1u : 0u);
      EXPECT_EQ(Properties(instance), want);
    }
  }
  // Close changes nothing and may run again.
  const std::vector<int32_t> before = Properties(instance);
  host::Call(instance, "Close");
  host::Call(instance, "Close");
  EXPECT_EQ(Properties(instance), before);
}

}  // namespace
