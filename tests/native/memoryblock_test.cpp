/*
 * Checks the conversions between a byte block and a picture's pixel rows, in both directions, and
 * the size test BlockHoldsPixels. One table of layouts feeds two tests: one runs each layout in a
 * block of exactly the needed size and compares with the reference functions, the other spoils one
 * argument at a time and expects failure. Read and Write pick the call that belongs to a layout,
 * and ReadReference and WriteReference pick its counterpart, so the loops stay free of layout
 * details. The remaining tests pin small inputs to literal results, which do not depend on the
 * reference.
 */
#include "picture/kernels/memoryblock.h"

#include <gtest/gtest.h>

#include <string.h>

#include "data_image.h"
#include "tests/reference/memoryblock.h"

namespace {
using data_test::RandomBytes;
using data_test::TestImage;

// Gray is only read and a channel is only written here, so Read answers false for kChannel and
// Write for kGray. The tests skip those pairs before calling, otherwise their ASSERT_TRUE would
// fail.
enum Layout { kGray, kRGB, kARGB, kChannel };

// One layout with its arguments. Fields that a layout does not use still have to be filled in, and
// they appear in the failure text.
struct LayoutCase {
  Layout layout;
  // Needed subtracts one from the pixel count, so both sizes must be at least 1.
  int32_t width, height;
  int64_t offset;
  int32_t step;          // gray and channel: PixelByteSize
  bool littleEndian;     // ARGB
  int32_t alpha;         // ARGB writer
  int channel;           // channel writer
};

// Bytes the layout needs from the offset.
int64_t Needed(const LayoutCase& c) {
  // Widened to 64 bits before the multiplication, so the product is not formed in 32 bits.
  int64_t n = static_cast<int64_t>(c.width) * c.height;
  switch (c.layout) {
    case kGray:
    // The last sample needs its own byte only, not a whole step. The 3 x 4 gray case with step 2
    // needs 11 * 2 + 1 = 23 bytes, and with offset 5 the block has 28.
    case kChannel: return (n - 1) * c.step + 1;
    case kRGB: return n * 3;
    case kARGB: return n * 4;
  }
  return 0;
}

// Offsets that are not multiples of the pixel size put pixels at unaligned addresses. The 1 x 1
// case with step 9 needs a single byte, because no second sample follows. Alpha -1 and 256 lie
// just outside 0 to 255 on either side, and the three channel numbers each occur.
const LayoutCase kCases[] = {
    {kGray, 7, 5, 0, 1, false, 0, 0},
    {kGray, 3, 4, 5, 2, false, 0, 0},
    {kGray, 1, 1, 0, 9, false, 0, 0},
    {kGray, 33, 3, 11, 3, false, 0, 0},
    {kRGB, 7, 5, 0, 3, false, 0, 0},
    {kRGB, 13, 2, 3, 3, false, 0, 0},
    {kARGB, 6, 4, 0, 4, false, 255, 0},
    {kARGB, 6, 4, 2, 4, true, 0, 0},
    {kARGB, 5, 3, 1, 4, false, -1, 0},
    {kARGB, 5, 3, 0, 4, true, 256, 0},
    {kARGB, 9, 2, 7, 4, true, 128, 0},
    {kChannel, 7, 5, 0, 1, false, 0, 0},
    {kChannel, 4, 3, 2, 3, false, 0, 1},
    {kChannel, 8, 2, 1, 4, false, 0, 2},
    {kChannel, 2, 2, 0, 5, false, 0, 0},
};

// Layout and channel appear as their numbers; the text goes into SCOPED_TRACE, so it is printed
// with a failure.
std::string Describe(const LayoutCase& c) {
  return "layout " + std::to_string(c.layout) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
         " offset " + std::to_string(c.offset) + " step " + std::to_string(c.step) + " little " +
         std::to_string(c.littleEndian) + " alpha " + std::to_string(c.alpha) + " channel " +
         std::to_string(c.channel);
}

// Returns what the kernel reports. The false after the switch is reached for kChannel and would
// look like a rejected block.
bool Read(const LayoutCase& c, ByteSpan block, const PixelRows& out) {
  switch (c.layout) {
    case kGray: return GrayToPixels(block, c.offset, c.step, out);
    case kRGB: return RGBToPixels(block, c.offset, out);
    case kARGB: return ARGBToPixels(block, c.offset, c.littleEndian, out);
    case kChannel: break;
  }
  return false;
}

// Takes a bare pointer and no size, so the caller must supply a block that holds the whole layout.
void ReadReference(const LayoutCase& c, const uint8_t* bytes, const PixelRows& out) {
  switch (c.layout) {
    case kGray: return data_reference::GrayToPixels(bytes, c.offset, c.step, out);
    case kRGB: return data_reference::RGBToPixels(bytes, c.offset, out);
    case kARGB: return data_reference::ARGBToPixels(bytes, c.offset, c.littleEndian, out);
    case kChannel: break;
  }
}

// The channel number is cast without a check, which the cases keep within 0 to 2.
bool Write(const LayoutCase& c, const PixelRows& in, MutableByteSpan block) {
  switch (c.layout) {
    case kRGB: return PixelsToRGB(in, block, c.offset);
    case kARGB: return PixelsToARGB(in, block, c.offset, c.littleEndian, c.alpha);
    case kChannel: return PixelsToChannel(in, static_cast<Channel>(c.channel), block, c.offset, c.step);
    case kGray: break;
  }
  return false;
}

// The reference takes the channel as a plain int, so no cast is needed here.
void WriteReference(const LayoutCase& c, const PixelRows& in, uint8_t* bytes) {
  switch (c.layout) {
    case kRGB: return data_reference::PixelsToRGB(in, bytes, c.offset);
    case kARGB: return data_reference::PixelsToARGB(in, bytes, c.offset, c.littleEndian, c.alpha);
    case kChannel: return data_reference::PixelsToChannel(in, c.channel, bytes, c.offset, c.step);
    case kGray: break;
  }
}

// Readers and writers against the transcriptions, on a block that holds exactly the layout (a
// sanitizer catches any byte read or written past it) and on both storage orders of the rows.
TEST(MemoryBlock, MatchesReferenceOnRandomData) {
  // The generator has a fixed seed and is shared by all cases. Adding or reordering cases
  // therefore changes the data of those that follow.
  std::mt19937 rng(1);
  for (const LayoutCase& c : kCases) {
    for (bool bottomUp : {true, false}) {
      SCOPED_TRACE(Describe(c) + (bottomUp ? " bottom-up" : " top-down"));
      const size_t size = static_cast<size_t>(c.offset + Needed(c));
      std::vector<uint8_t> bytes = RandomBytes(rng, size);
      if (c.layout != kChannel) {
        // Both images use the same storage order, and comparison goes through at(x, y), so a row
        // written to the wrong place shows as a wrong pixel.
        TestImage got(c.width, c.height, bottomUp), want(c.width, c.height, bottomUp);
        ASSERT_TRUE(Read(c, ByteSpan{bytes.data(), static_cast<int64_t>(size)}, got.rows()));
        ReadReference(c, bytes.data(), want.rows());
        for (int32_t y = 0; y < c.height; ++y)
          for (int32_t x = 0; x < c.width; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << x << "," << y;
        EXPECT_TRUE(got.PaddingIntact());
      }
      if (c.layout != kGray) {
        TestImage picture(c.width, c.height, bottomUp);
        picture.Randomize(rng);
        // Both copies start from the same random bytes. Comparing whole blocks then also covers
        // the bytes before the offset, the gaps between stepped samples and alpha bytes that must
        // be kept.
        std::vector<uint8_t> got(bytes), want(bytes);
        ASSERT_TRUE(Write(c, picture.rows(), MutableByteSpan{got.data(), static_cast<int64_t>(size)}));
        WriteReference(c, picture.rows(), want.data());
        EXPECT_EQ(got, want);
      }
    }
  }
}

// The first byte of each triple is red and the third is blue; swapping them would exchange the two
// results.
TEST(MemoryBlock, RGBExampleGivesRedAndBlue) {
  const uint8_t bytes[6] = {0xFF, 0, 0, 0, 0, 0xFF};
  TestImage out(2, 1);
  ASSERT_TRUE(RGBToPixels(ByteSpan{bytes, 6}, 0, out.rows()));
  EXPECT_EQ(out.at(0, 0), 0x00FF0000u);
  EXPECT_EQ(out.at(1, 0), 0x000000FFu);
}

// Samples come from bytes 0, 3 and 6, which hold 10, 40 and 70, or 0x0A, 0x28 and 0x46, and each
// is repeated in all three colours. Only 7 of the 9 bytes are needed.
TEST(MemoryBlock, GrayWithStepThreeTakesTheRedByteOfRGB) {
  const uint8_t rgb[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  TestImage out(3, 1);
  ASSERT_TRUE(GrayToPixels(ByteSpan{rgb, 9}, 0, 3, out.rows()));
  EXPECT_EQ(out.at(0, 0), 0x000A0A0Au);
  EXPECT_EQ(out.at(1, 0), 0x00282828u);
  EXPECT_EQ(out.at(2, 0), 0x00464646u);
}

// In big-endian order 0x11 is alpha and 22 33 44 are red, green, blue. In little-endian order 0x44
// is alpha and the colours run blue, green, red from 0x11. The fourth byte of the pixel is 0 both
// times.
TEST(MemoryBlock, ARGBReadDropsAlphaInBothOrders) {
  const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
  TestImage out(1, 1);
  ASSERT_TRUE(ARGBToPixels(ByteSpan{bytes, 4}, 0, false, out.rows()));
  EXPECT_EQ(out.at(0, 0), 0x00223344u);
  ASSERT_TRUE(ARGBToPixels(ByteSpan{bytes, 4}, 0, true, out.rows()));
  EXPECT_EQ(out.at(0, 0), 0x00332211u);
}

// Little-endian with alpha 255 writes the pixel words themselves with the fourth byte 255; alpha -1
// (and any value outside 0 ... 255) keeps the alpha bytes the block holds, in both orders.
TEST(MemoryBlock, ARGBAlphaWrittenOrKept) {
  TestImage picture(3, 2);
  std::mt19937 rng(2);
  picture.Randomize(rng);
  struct Case {
    bool littleEndian;
    int32_t alpha;
    // Index of the alpha byte within a pixel in memory: 3 for little-endian, 0 for big-endian.
    int alphaByte;
    int expectedAlpha;  // -1: the marker byte is kept
  } cases[] = {{true, 255, 3, 255}, {true, -1, 3, -1}, {true, 256, 3, -1},
               {false, 255, 0, 255}, {false, -1, 0, -1}, {false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.littleEndian) + " alpha " + std::to_string(c.alpha));
    // Six pixels of four bytes. The block is made anew for each case, so a marker of 0x77 can only
    // survive if this call left it alone.
    std::vector<uint8_t> block(24, 0x77);
    ASSERT_TRUE(PixelsToARGB(picture.rows(), MutableByteSpan{block.data(), 24}, 0, c.littleEndian, c.alpha));
    for (int n = 0; n < 6; ++n) {
      // The block runs row by row from the top: n = 4 is column 1 of row 1. The picture's own
      // fourth byte is masked off because it is not part of the colour.
      uint32_t pixel = picture.at(n % 3, n / 3) & 0xFFFFFFu;
      const uint8_t* p = &block[4 * n];
      EXPECT_EQ(p[c.alphaByte], c.expectedAlpha < 0 ? 0x77 : c.expectedAlpha);
      if (c.littleEndian) {
        uint32_t word;
        // Copied because p is a byte pointer with no promise of alignment for a word. The
        // comparison reads the word in the machine's order, so it holds on a little-endian host.
        memcpy(&word, p, 4);
        EXPECT_EQ(word & 0xFFFFFFu, pixel);
      } else {
        EXPECT_EQ((uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3], pixel);
      }
    }
  }
}

// The block has 5 bytes before the first pixel and 17 * 9 * 3 = 459 after them, which both calls
// must agree on through the same offset.
TEST(MemoryBlock, RGBRoundTripKeepsColoursAndClearsFourthByte) {
  std::mt19937 rng(3);
  TestImage picture(17, 9);
  picture.Randomize(rng);
  std::vector<uint8_t> block(5 + 17 * 9 * 3);
  const int64_t size = static_cast<int64_t>(block.size());
  ASSERT_TRUE(PixelsToRGB(picture.rows(), MutableByteSpan{block.data(), size}, 5));
  TestImage back(17, 9, false);
  ASSERT_TRUE(RGBToPixels(ByteSpan{block.data(), size}, 5, back.rows()));
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 17; ++x) ASSERT_EQ(back.at(x, y), picture.at(x, y) & 0xFFFFFFu);
}

// The last pixel starts at offset + (width * height - 1) * step and takes pixelBytes. For 2 x 2
// with step 3 that makes 9 + 3 = 12 bytes for whole pixels, and 9 + 1 = 10 when just one byte of
// the last pixel counts.
TEST(MemoryBlock, BlockHoldsPixelsBoundaries) {
  // With both sides at this value the pixel count is 2^62 - 2^32 + 1. Twice that is 2^63 - 2^33 +
  // 2, which still fits in INT64_MAX, hence the single large case that holds.
  const int32_t kMax = 0x7FFFFFFF;
  struct Case {
    int64_t size, offset;
    int32_t width, height;
    int64_t step, pixelBytes;
    bool holds;
  } cases[] = {
      {12, 0, 2, 2, 3, 3, true},    // exactly the layout
      {11, 0, 2, 2, 3, 3, false},   // one byte short
      {13, 1, 2, 2, 3, 3, true},
      {13, 2, 2, 2, 3, 3, false},
      {10, 0, 2, 2, 3, 1, true},    // stride form: up to the last pixel's byte
      {9, 0, 2, 2, 3, 1, false},
      {12, -1, 1, 1, 3, 3, false},  // negative offset
      {12, 0, 1, 1, 0, 1, false},   // step 0
      {12, 0, 1, 1, -2, 1, false},  // negative step
      {12, 0, 0, 1, 3, 3, false},   // empty picture
      {12, 0, 1, -1, 3, 3, false},
      {12, 13, 1, 1, 1, 1, false},  // offset past the end
      {INT64_MAX, INT64_MAX, 1, 1, 1, 1, false},
      {INT64_MAX, 0, kMax, kMax, kMax, 1, false},    // (n - 1) * step overflows 64 bits
      {INT64_MAX, 0, kMax, kMax, 4, 4, false},      // 4 * (n - 1) + 4 is just past 2^63
      {INT64_MAX, 0, kMax, kMax, 2, 2, true},
      {INT64_MAX, 1, kMax, kMax, 4, 0x7FFFFFFFFFFFFFFF, false},  // + pixelBytes overflows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockHoldsPixels(c.size, c.offset, c.width, c.height, c.step, c.pixelBytes), c.holds)
        << c.size << " " << c.offset << " " << c.width << "x" << c.height << " step " << c.step;
  }
}

// A block one byte short of any layout, a negative offset, a PixelByteSize of 0 or below, or no
// block at all fails, and nothing is read or written: the target keeps its fill, the block its bytes.
TEST(MemoryBlock, BadBlocksFailWithoutTouchingMemory) {
  std::mt19937 rng(4);
  for (const LayoutCase& c : kCases) {
    // The size that would succeed; each bad entry except the first keeps it, so only the changed
    // argument can cause the failure.
    const int64_t exact = c.offset + Needed(c);
    struct Bad {
      const char* what;
      int64_t size, offset;
      int32_t step;
      bool nullData;
    } bads[] = {
        {"short by one", exact - 1, c.offset, c.step, false},
        {"negative offset", exact, -1, c.step, false},
        {"no data", exact, c.offset, c.step, true},
        {"huge offset", exact, INT64_MAX - 1, c.step, false},
        {"step 0", exact, c.offset, 0, false},
        {"step -1", exact, c.offset, -1, false},
    };
    for (const Bad& b : bads) {
      // The step only matters for the stride forms.
      if ((c.layout == kRGB || c.layout == kARGB) && b.step != c.step) continue;
      SCOPED_TRACE(Describe(c) + " " + b.what);
      // The change is made in a copy, because c still gives the picture its size and decides which
      // directions run.
      LayoutCase bad = c;
      bad.offset = b.offset;
      bad.step = b.step;
      // The memory always has the full size, even when the span claims one byte less.
      std::vector<uint8_t> bytes = RandomBytes(rng, static_cast<size_t>(exact));
      const std::vector<uint8_t> before(bytes);
      if (c.layout != kChannel) {
        TestImage out(c.width, c.height);
        EXPECT_FALSE(Read(bad, ByteSpan{b.nullData ? nullptr : bytes.data(), b.size}, out.rows()));
        // 0x5A5A5A5A is the fill of a new TestImage. The two opposite corners stand for the whole
        // target.
        EXPECT_EQ(out.at(0, 0), 0x5A5A5A5Au);
        EXPECT_EQ(out.at(c.width - 1, c.height - 1), 0x5A5A5A5Au);
      }
      if (c.layout != kGray) {
        TestImage in(c.width, c.height);
        in.Randomize(rng);
        EXPECT_FALSE(Write(bad, in.rows(), MutableByteSpan{b.nullData ? nullptr : bytes.data(), b.size}));
        EXPECT_EQ(bytes, before);
      }
    }
  }
}

// Four bytes with step 1 are exactly enough for 2 x 2 pixels, so the channel number 3 is the only
// reason to refuse.
TEST(MemoryBlock, UnknownChannelFails) {
  TestImage in(2, 2);
  uint8_t block[4] = {1, 2, 3, 4};
  EXPECT_FALSE(PixelsToChannel(in.rows(), static_cast<Channel>(3), MutableByteSpan{block, 4}, 0, 1));
  EXPECT_EQ(block[0], 1);
}

}  // namespace
