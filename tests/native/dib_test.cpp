/*
 * Checks the DIB size and offset functions on hand-built header blocks and on bare numbers. Two
 * builders write an info or a core header into a filled buffer, and the layout tests pass that
 * block, with its length, to the kernels. Well-formed layouts are compared with literal values and
 * with the reference functions, which take no length and so get only blocks large enough for their
 * header and table. The later tests cover cut or oversized input, the exact byte count at which a
 * picture fits, and the limits of the size arithmetic.
 */
#include "picture/kernels/dib.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "tests/reference/dib.h"

namespace {

// A block of blockBytes that starts with an info header (or a core header); the rest is filler.
std::vector<uint8_t> InfoHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t coloursUsed,
                                uint32_t compression = 0, uint32_t imageBytes = 0, size_t blockBytes = 4096) {
  // Built at full size and cut at the end, so the field writes stay in bounds even for a 39-byte
  // block. The non-zero filler makes a field read from a wrong offset stand out.
  std::vector<uint8_t> block(4096, 0xEE);
  uint32_t size = 40;
  uint16_t planes = 1;
  memcpy(&block[0], &size, 4);
  memcpy(&block[4], &width, 4);
  memcpy(&block[8], &height, 4);
  memcpy(&block[12], &planes, 2);
  memcpy(&block[14], &bitCount, 2);
  memcpy(&block[16], &compression, 4);
  memcpy(&block[20], &imageBytes, 4);
  memset(&block[24], 0, 8);
  memcpy(&block[32], &coloursUsed, 4);
  memset(&block[36], 0, 4);
  block.resize(blockBytes);
  return block;
}

std::vector<uint8_t> CoreHeader(uint16_t width, uint16_t height, uint16_t bitCount, size_t blockBytes = 4096,
                                uint32_t size = 12) {
  // The size word is a parameter so that a test can claim a length other than 12 while the fields
  // keep their core positions.
  std::vector<uint8_t> block(4096, 0xEE);
  uint16_t planes = 1;
  memcpy(&block[0], &size, 4);
  memcpy(&block[4], &width, 2);
  memcpy(&block[6], &height, 2);
  memcpy(&block[8], &planes, 2);
  memcpy(&block[10], &bitCount, 2);
  block.resize(blockBytes);
  return block;
}

// pixelStart is the header size plus the table: 4 bytes an entry after an info header, 3 after a
// core header. Info, 8 bits, 17 used gives 40 + 17 * 4 = 108; core, 8 bits gives 12 + 256 * 3 =
// 780.
struct LayoutCase {
  bool info;
  uint16_t bitCount;
  uint32_t coloursUsed;  // info headers only
  uint32_t colours;      // expected
  size_t pixelStart;     // expected
};

// With coloursUsed 0 the count comes from the depth for 1, 4 and 8 bits and is 0 for the other
// depths, 2 bits included. A non-zero coloursUsed wins even at 24 bits.
const LayoutCase kLayouts[] = {
    {true, 1, 0, 2, 48},      {true, 4, 0, 16, 104},   {true, 8, 0, 256, 1064}, {true, 2, 0, 0, 40},
    {true, 16, 0, 0, 40},     {true, 24, 0, 0, 40},    {true, 32, 0, 0, 40},    {true, 8, 17, 17, 108},
    {true, 24, 3, 3, 52},     {true, 1, 1, 1, 44},     {false, 1, 0, 2, 18},    {false, 4, 0, 16, 60},
    {false, 8, 0, 256, 780},  {false, 24, 0, 0, 12},
};

TEST(DibLayout, ColourTableAndPixelStartFollowTheHeader) {
  for (const LayoutCase& c : kLayouts) {
    std::vector<uint8_t> block = c.info ? InfoHeader(5, 3, c.bitCount, c.coloursUsed) : CoreHeader(5, 3, c.bitCount);
    SCOPED_TRACE(testing::Message() << (c.info ? "info " : "core ") << c.bitCount << " bits, used " << c.coloursUsed);
    EXPECT_EQ(DibColourCount(block.data(), block.size()), c.colours);
    EXPECT_EQ(DibColourCount(block.data(), block.size()), reference::DibColourCount(block.data()));
    EXPECT_EQ(DibColourTableBytes(block.data(), block.size()), reference::DibColourTableBytes(block.data()));
    size_t start = 0;
    ASSERT_TRUE(DibPixelStart(block.data(), block.size(), &start));
    EXPECT_EQ(start, c.pixelStart);
    EXPECT_EQ(block.data() + start, reference::DibPixelStart(block.data()));
  }
}

TEST(DibLayout, AnySizeOtherThan40IsReadAsACoreHeader) {
  // A 108-byte header keeps its own size but takes its bit count from byte 10 and 3-byte entries.
  std::vector<uint8_t> block = CoreHeader(5, 3, 8, 2048, 108);
  size_t start = 0;
  ASSERT_TRUE(DibPixelStart(block.data(), block.size(), &start));
  // 256 entries of 3 bytes follow the 108-byte header, so the pixels start at 876.
  EXPECT_EQ(start, 108u + 768u);
  EXPECT_EQ(block.data() + start, reference::DibPixelStart(block.data()));
}

TEST(DibLayout, HeadersAndTablesPastTheBlockFail) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  };
  const Case cases[] = {
      {"empty", {}},
      {"size word only", std::vector<uint8_t>{40, 0, 0, 0}},
      {"info header cut", InfoHeader(5, 3, 24, 0, 0, 0, 39)},
      {"core header cut", CoreHeader(5, 3, 24, 11)},
      {"colours used 0xFFFFFFFF", InfoHeader(5, 3, 8, 0xFFFFFFFFu)},
      {"colour table one byte short", InfoHeader(5, 3, 8, 0, 0, 0, 40 + 1023)},
      {"header size past the block", CoreHeader(5, 3, 24, 64, 0xFFFFFFF0u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A preset value shows that a failed call leaves the output untouched.
    size_t start = 12345;
    EXPECT_FALSE(DibPixelStart(c.block.data(), c.block.size(), &start));
    EXPECT_EQ(start, 12345u);
    EXPECT_FALSE(DibHoldsPixels(c.block.data(), c.block.size()));
  }
  EXPECT_EQ(DibColourCount(nullptr, 100), 0u);
  EXPECT_EQ(DibColourTableBytes(InfoHeader(5, 3, 8, 0, 0, 0, 39).data(), 39), 0u);
  // The count itself is reported as the header says; only its use is checked against the block.
  std::vector<uint8_t> huge = InfoHeader(5, 3, 8, 0xFFFFFFFFu);
  // The product needs 64 bits: in 32 bits it would wrap to 0xFFFFFFFC.
  EXPECT_EQ(DibColourTableBytes(huge.data(), huge.size()), 0xFFFFFFFFull * 4);
}

TEST(DibLayout, HoldsPixelsOnlyWhenEveryRowIsInTheBlock) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    size_t exact;  // bytes of header, table and rows
  };
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16, and 33 pixels of
  // 1 bit take 8. The RLE8 case counts its 100 image bytes instead of 50 rows of 52.
  const Case cases[] = {
      {"24-bit 5x3", InfoHeader(5, 3, 24, 0), 40 + 16 * 3},
      {"top-down 32-bit 5x3", InfoHeader(5, -3, 32, 0), 40 + 20 * 3},
      {"1-bit 33x2", InfoHeader(33, 2, 1, 0), 48 + 8 * 2},
      {"8-bit 3x4", InfoHeader(3, 4, 8, 0), 1064 + 4 * 4},
      {"core 4-bit 9x2", CoreHeader(9, 2, 4), 12 + 48 + 8 * 2},
      {"RLE8 with 100 image bytes", InfoHeader(50, 50, 8, 0, 1, 100), 1064 + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = c.header;
    block.resize(c.exact);
    EXPECT_TRUE(DibHoldsPixels(block.data(), block.size()));
    // One byte less must fail, which pins the limit from both sides.
    EXPECT_FALSE(DibHoldsPixels(block.data(), block.size() - 1));
  }
  std::vector<uint8_t> wide = InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 32, 0);
  EXPECT_FALSE(DibHoldsPixels(wide.data(), wide.size()));
  // INT32_MIN has no positive counterpart in 32 bits, so its row count cannot come from a plain
  // int32_t negation.
  std::vector<uint8_t> lowest = InfoHeader(4, INT32_MIN, 32, 0);
  EXPECT_FALSE(DibHoldsPixels(lowest.data(), lowest.size()));
  std::vector<uint8_t> negativeWidth = InfoHeader(-4, 2, 32, 0);
  EXPECT_FALSE(DibHoldsPixels(negativeWidth.data(), negativeWidth.size()));
}

TEST(PackedDib, BitCountOfADeviceBitmap) {
  struct Case {
    int32_t planes, bitsPixel;
    uint16_t bitCount;
  };
  // The product of planes and bits is rounded up to 1, 4, 8 or 24: 1 * 5 gives 8, and 32 still
  // gives 24. Zero and negative products give 1.
  const Case cases[] = {{1, 1, 1},  {0, 0, 1},  {1, 2, 4},  {1, 4, 4},  {4, 1, 4},   {1, 5, 8},
                        {1, 8, 8},  {1, 15, 24}, {1, 16, 24}, {1, 24, 24}, {1, 32, 24}, {-1, 32, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(PackedDibBitCount(c.planes, c.bitsPixel), c.bitCount) << c.planes << " x " << c.bitsPixel;
}

TEST(PackedDib, SizesAreCheckedBeforeAnyAllocation) {
  struct Case {
    uint32_t bitCount;
    int64_t width, height;
    bool ok;
    uint64_t bytes;
  };
  // A negative height counts by its magnitude, so 33 x -2 at 1 bit is 8 * 2 = 16 bytes, and a zero
  // dimension succeeds with 0 bytes. 0x1FFFFFFF pixels of 4 bytes give 0x7FFFFFFC, which still
  // fits.
  const Case cases[] = {
      {24, 1024, 768, true, 3072ull * 768}, {24, 5, 3, true, 16 * 3},  {1, 1, 1, true, 4},
      {1, 33, -2, true, 16},               {8, 0, 7, true, 0},         {24, 3, 0, true, 0},
      {32, 0x7FFFFFFF, 1, false, 0},       {24, 40000, 40000, false, 0}, {24, -1, 5, false, 0},
      {32, 0x1FFFFFFF, 1, true, 0x7FFFFFFCull},
  };
  for (const Case& c : cases) {
    uint64_t bytes = 99;
    EXPECT_EQ(DibRowsBytes(c.bitCount, c.width, c.height, &bytes), c.ok) << c.bitCount << " " << c.width << "x" << c.height;
    EXPECT_EQ(bytes, c.ok ? c.bytes : 99u);
  }
  uint32_t total = 0;
  EXPECT_TRUE(PackedDibBytes(40, 1024, 3072ull * 768, &total));
  EXPECT_EQ(total, 40u + 1024 + 3072 * 768);
  // The largest total accepted is 0x7FFFFFFF; one byte more fails.
  EXPECT_TRUE(PackedDibBytes(40, 0, 0x7FFFFFFF - 40, &total));
  EXPECT_FALSE(PackedDibBytes(40, 0, 0x7FFFFFFF - 39, &total));
  EXPECT_FALSE(PackedDibBytes(40, 0xFFFFFFFFull * 4, 0, &total));
  // Adding 40 to UINT64_MAX wraps to 39, so a check made only on the finished sum would accept it.
  EXPECT_FALSE(PackedDibBytes(40, 0, UINT64_MAX, &total));
}

}  // namespace
