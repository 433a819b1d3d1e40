/*
 * Checks how pictures are written to and read from a byte string made of a 40-byte header with
 * big-endian fields and three bytes per pixel. Decoding needs a header that parsing has filled, so
 * the tests parse first and then decode into a target of the header's size. The results are
 * compared with a worked string, with hand-set pixels and with reference transcriptions of writer
 * and reader. The malformed inputs are mostly one-field changes to that worked string, or strings
 * built with a consistent length field and a bad size or offset.
 */
#include "picture/kernels/ppic.h"

#include <gtest/gtest.h>

#include "data_image.h"
#include "tests/reference/ppic.h"

namespace {
using data_test::RandomBytes;
using data_test::TestImage;

// A 2 x 1 picture, red then blue. After the magic come four-byte fields, high byte first: total
// length 0x2E = 46, width 2, height 1, the value 32, and the pixel data offset 0x28 = 40. Bytes 24
// to 39 are zero and the last six are the two pixels in the order red, green, blue.
const std::vector<uint8_t> kRedBlue = {
    0x50, 0x50, 0x49, 0x43, 0x00, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF};

// The size must be one that PpicLength accepts, because its -1 would turn into a huge vector size.
// The 0xCC fill makes a byte the writer skipped differ from an expected zero.
std::vector<uint8_t> Write(TestImage& picture) {
  int64_t length = PpicLength(picture.width(), picture.height());
  std::vector<uint8_t> out(static_cast<size_t>(length), 0xCC);
  EXPECT_TRUE(WritePpic(picture.rows(), out.data(), length));
  return out;
}

bool Parse(const std::vector<uint8_t>& data, PpicHeader* header) {
  return ParsePpic(data.data(), static_cast<int64_t>(data.size()), header);
}

// Shifts of 24, 16, 8 and 0 put the high byte first, so 46 is stored as 00 00 00 2E. The caller
// must leave room for four bytes from `at`.
void Set32BE(std::vector<uint8_t>& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A string with the given header fields and `pixelBytes` bytes after a 40-byte header.
std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint32_t dataOffset, size_t pixelBytes) {
  std::vector<uint8_t> data(40 + pixelBytes, 0);
  data[0] = 'P', data[1] = 'P', data[2] = 'I', data[3] = 'C';
  // The length field follows the real size, so a string built here can be refused for its width,
  // height or data offset but not for its length.
  Set32BE(data, 4, static_cast<uint32_t>(data.size()));
  Set32BE(data, 8, width);
  Set32BE(data, 12, height);
  Set32BE(data, 16, 32);
  Set32BE(data, 20, dataOffset);
  return data;
}

TEST(Ppic, RedAndBluePixelGiveTheFortySixByteString) {
  TestImage picture(2, 1);
  picture.at(0, 0) = 0x7FFF0000u;  // the fourth byte is not written
  picture.at(1, 0) = 0x000000FFu;
  EXPECT_EQ(Write(picture), kRedBlue);

  PpicHeader header;
  ASSERT_TRUE(Parse(kRedBlue, &header));
  EXPECT_EQ(header.width, 2);
  EXPECT_EQ(header.height, 1);
  EXPECT_EQ(header.dataOffset, 40u);
  TestImage back(2, 1);
  ASSERT_TRUE(DecodePpic(kRedBlue.data(), 46, header, back.rows()));
  // The 0x7F set above does not come back: the string has no place for a fourth byte, and decoding
  // gives 0 there.
  EXPECT_EQ(back.at(0, 0), 0x00FF0000u);
  EXPECT_EQ(back.at(1, 0), 0x000000FFu);
}

// Writer and reader against the transcriptions on random pictures of both storage orders.
TEST(Ppic, MatchesReferenceOnRandomPictures) {
  std::mt19937 rng(5);
  const int32_t sizes[][2] = {{1, 1}, {3, 7}, {16, 16}, {67, 3}};
  for (const auto& size : sizes) {
    for (bool bottomUp : {true, false}) {
      SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
      TestImage picture(size[0], size[1], bottomUp);
      picture.Randomize(rng);
      std::vector<uint8_t> written = Write(picture);
      EXPECT_EQ(written, data_reference::PictureToPpic(picture.rows()));

      data_reference::DecodedPpic want = data_reference::PpicToPicture(written);
      ASSERT_TRUE(want.ok);
      PpicHeader header;
      ASSERT_TRUE(Parse(written, &header));
      // Decoding into the opposite row order catches code that copies rows as they lie in memory
      // instead of by their number.
      TestImage back(size[0], size[1], !bottomUp);
      ASSERT_TRUE(DecodePpic(written.data(), static_cast<int64_t>(written.size()), header, back.rows()));
      for (int32_t y = 0; y < size[1]; ++y)
        for (int32_t x = 0; x < size[0]; ++x)
          ASSERT_EQ(back.at(x, y), want.pixels[static_cast<size_t>(y) * size[0] + x]);
      EXPECT_TRUE(back.PaddingIntact());
    }
  }
}

TEST(Ppic, DataOffsetOtherThanFortyIsHonoured) {
  // Offset 24 needs no bytes after the header, since 24 + 6 = 30 lies within the 40. Offset 44
  // adds 10 bytes and offset 100 adds 66, so there the six pixel bytes end exactly at the end of
  // the string.
  for (uint32_t dataOffset : {24u, 44u, 100u}) {
    SCOPED_TRACE(dataOffset);
    // At offset 24 the pixels lie inside the header's zero bytes.
    std::vector<uint8_t> data = Header(2, 1, dataOffset, dataOffset < 34 ? 0 : dataOffset + 6 - 40);
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    std::copy(pixels, pixels + 6, data.begin() + dataOffset);
    PpicHeader header;
    ASSERT_TRUE(Parse(data, &header));
    EXPECT_EQ(header.dataOffset, dataOffset);
    TestImage back(2, 1);
    ASSERT_TRUE(DecodePpic(data.data(), static_cast<int64_t>(data.size()), header, back.rows()));
    EXPECT_EQ(back.at(0, 0), 0x00010203u);
    EXPECT_EQ(back.at(1, 0), 0x00040506u);
  }
}

TEST(Ppic, MalformedStringsAreRejected) {
  std::vector<uint8_t> longer = kRedBlue, shorter = kRedBlue, magic = kRedBlue;
  longer.push_back(0);     // length field one short of the real length
  shorter.pop_back();      // length field one past it
  magic[3] = 'D';
  std::vector<uint8_t> fieldLongByOne = kRedBlue, fieldShortByOne = kRedBlue;
  Set32BE(fieldLongByOne, 4, 47);
  Set32BE(fieldShortByOne, 4, 45);
  std::vector<uint8_t> headerOnly(kRedBlue.begin(), kRedBlue.begin() + 20);  // no data offset field
  // The length field agrees with the 20 bytes, so the refusal has to come from the missing fields.
  Set32BE(headerOnly, 4, 20);
  std::vector<uint8_t> oneByteShort = Header(2, 1, 41, 6);  // pixel data end one past the string

  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"magic only", {'P', 'P', 'I', 'C'}},
      {"string one byte longer", longer},
      {"string one byte shorter", shorter},
      {"length field one more", fieldLongByOne},
      {"length field one less", fieldShortByOne},
      {"wrong magic", magic},
      {"fields past the end", headerOnly},
      {"width 0", Header(0, 1, 40, 6)},
      {"height 0", Header(2, 0, 40, 6)},
      {"data one byte past the end", oneByteShort},
      {"data offset past the end", Header(1, 1, 0xFFFFFFF0u, 3)},
      {"data offset equal to the length", Header(1, 1, 43, 3)},
      // width * height * 3 = 2^32 + 2: wraps to 2 in 32 bits, which these 2 bytes would satisfy.
      {"pixel bytes wrap 32 bits", Header(0x55555556u, 1, 40, 2)},
      // width * height = 2^32: wraps to 0.
      {"pixel count wraps 32 bits", Header(0x10000u, 0x10000u, 40, 0)},
      {"largest sizes", Header(0xFFFFFFFFu, 0xFFFFFFFFu, 40, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sevens show whether a refused string still changed the caller's width.
    PpicHeader header = {7, 7, 7};
    EXPECT_FALSE(Parse(c.data, &header));
    EXPECT_EQ(header.width, 7);
    EXPECT_FALSE(data_reference::PpicToPicture(c.data).ok);
  }
  // Both pointers are null although the length says 46, so the refusal must come before either is
  // used.
  EXPECT_FALSE(ParsePpic(nullptr, 46, nullptr));
}

TEST(Ppic, DecodeRefusesAMismatchedTarget) {
  PpicHeader header;
  ASSERT_TRUE(Parse(kRedBlue, &header));
  // 1 x 2 has as many pixels as the 2 x 1 header, so comparing pixel counts would not be enough.
  TestImage wrong(1, 2);
  EXPECT_FALSE(DecodePpic(kRedBlue.data(), 46, header, wrong.rows()));
  EXPECT_EQ(wrong.at(0, 0), 0x5A5A5A5Au);
  // A header that claims more data than the string holds.
  PpicHeader forged = {2, 1, 41};
  TestImage target(2, 1);
  // 41 + 6 = 47 is more than the 46 bytes. This header did not come from the parser, so decoding
  // has to check the range itself.
  EXPECT_FALSE(DecodePpic(kRedBlue.data(), 46, forged, target.rows()));
}

TEST(Ppic, LengthLimits) {
  EXPECT_EQ(PpicLength(2, 1), 46);
  EXPECT_EQ(PpicLength(0, 5), -1);
  EXPECT_EQ(PpicLength(5, -1), -1);
  // 40 + 3 * w * h must fit a host string of at most 2^31 - 1 bytes.
  EXPECT_EQ(PpicLength(715827869, 1), 2147483647);
  // The width above gives 40 + 2147483607 = 2147483647, the exact limit; one more pixel adds three
  // bytes and passes it.
  EXPECT_EQ(PpicLength(715827870, 1), -1);
  // Three times this product does not fit a signed 64-bit integer, so the limit must also hold
  // where the plain multiplication would overflow.
  EXPECT_EQ(PpicLength(0x7FFFFFFF, 0x7FFFFFFF), -1);

  TestImage picture(2, 1);
  std::vector<uint8_t> out(47, 0xCC);
  // The picture needs exactly 46 bytes, and a length that is larger is refused just like one that
  // is smaller. The buffer has 47 bytes, so neither call claims more than exists.
  EXPECT_FALSE(WritePpic(picture.rows(), out.data(), 47));
  EXPECT_FALSE(WritePpic(picture.rows(), out.data(), 45));
  EXPECT_EQ(out[0], 0xCC);
}

}  // namespace
