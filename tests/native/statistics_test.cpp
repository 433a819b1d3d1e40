/*
 * Checks kernels that count the pixels of one colour, add up a histogram per channel, map channels
 * through 256-entry tables and build a picture from the channels of three others. Small cases have
 * results worked out by hand, and random pictures are compared with reference transcriptions. The
 * kernels take their channel arguments as red, green, blue, but the reference versions of the
 * table and combining operations take red, blue, green. Refused calls must leave their target as
 * it was.
 */
#include "picture/kernels/statistics.h"

#include <gtest/gtest.h>

#include <numeric>

#include "data_image.h"
#include "tests/reference/statistics.h"

namespace {
using data_test::RandomBytes;
using data_test::TestImage;

TEST(CountColor, CountsLowTwentyFourBitsOnly) {
  TestImage picture(5, 4, true, 0x00123456u);
  // Two of the 20 pixels are changed. This one still has the counted colour in its low 24 bits,
  // the next differs by one in blue, which gives 19 and 1.
  picture.at(2, 1) = 0xFF123456u;  // the fourth byte is ignored
  picture.at(4, 3) = 0x00123457u;
  EXPECT_EQ(CountColor(picture.rows(), 0x123456u), 19);
  EXPECT_EQ(CountColor(picture.rows(), 0x123457u), 1);
  EXPECT_EQ(CountColor(picture.rows(), 0x01123456u), 0);  // a set top byte matches nothing
  EXPECT_EQ(CountColor(picture.rows(), 0xFF123456u), 0);
}

TEST(CountColor, MatchesReferenceOnRandomPictures) {
  std::mt19937 rng(6);
  for (bool bottomUp : {true, false}) {
    TestImage picture(31, 17, bottomUp);
    picture.Randomize(rng, 0, 1);  // few colours, so counts are large
    for (uint32_t col : {0x000000u, 0x010101u, 0x000100u, 0x010001u}) {
      SCOPED_TRACE(col);
      EXPECT_EQ(CountColor(picture.rows(), col), data_reference::CountColor(picture.rows(), col));
      // The plain kernel is checked by itself as well, since the general function may run a
      // different one.
      EXPECT_EQ(CountColor_C(picture.rows(), col), data_reference::CountColor(picture.rows(), col));
    }
  }
}

TEST(ChannelHistograms, ThreeByTwoPictureCountsSixPixels) {
  TestImage picture(3, 2);
  // The red bytes are 00, FF, 10, 10, 7F and 00, which gives two counts at 0x00 and at 0x10. The
  // third and fourth colours differ just in blue, so they share red and green counters but not a
  // blue one.
  const uint32_t colours[6] = {0x000000, 0xFFFFFF, 0x102030, 0x102031, 0x7F0080, 0x000000};
  // The index runs along the rows: n = 4 lands at x = 1, y = 1. The 0xAB in the fourth byte must
  // not show up in a histogram.
  for (int n = 0; n < 6; ++n) picture.at(n % 3, n / 3) = colours[n] | 0xAB000000u;
  uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
  EXPECT_EQ(AddChannelHistograms(picture.rows(), red, green, blue), 6);
  // Six pixels add six counts to a channel, whatever their colours, so a count put into the wrong
  // array breaks one of the sums.
  for (const uint32_t* counters : {red, green, blue}) EXPECT_EQ(std::accumulate(counters, counters + 256, 0u), 6u);
  EXPECT_EQ(red[0x00], 2u);
  EXPECT_EQ(red[0x7F], 1u);
  EXPECT_EQ(red[0x10], 2u);
  EXPECT_EQ(green[0x20], 2u);
  EXPECT_EQ(blue[0x30], 1u);
  EXPECT_EQ(blue[0x31], 1u);
  EXPECT_EQ(blue[0x80], 1u);
  EXPECT_EQ(green[0xFF], 1u);
}

TEST(ChannelHistograms, MatchesReferenceOnRandomPictures) {
  std::mt19937 rng(7);
  TestImage picture(45, 23, false);
  picture.Randomize(rng);
  uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
  // These arrays start uninitialised, so the comparison relies on the reference setting all 256
  // entries, while the arrays given to the kernel are zeroed first.
  uint32_t wantRed[256], wantGreen[256], wantBlue[256];
  EXPECT_EQ(AddChannelHistograms(picture.rows(), red, green, blue),
            data_reference::CountColors(picture.rows(), wantRed, wantGreen, wantBlue));
  EXPECT_TRUE(std::equal(red, red + 256, wantRed));
  EXPECT_TRUE(std::equal(green, green + 256, wantGreen));
  EXPECT_TRUE(std::equal(blue, blue + 256, wantBlue));
}

// The parameter is a plain function pointer, so a lambda passed here must not capture anything.
std::vector<uint8_t> Table(uint8_t (*f)(int)) {
  std::vector<uint8_t> t(256);
  for (int v = 0; v < 256; ++v) t[v] = f(v);
  return t;
}

TEST(TransformColors, IdentityCopiesAndZeroTableRemovesAChannel) {
  std::mt19937 rng(8);
  TestImage picture(6, 5);
  picture.Randomize(rng);
  const std::vector<uint8_t> identity = Table([](int v) { return static_cast<uint8_t>(v); });
  const std::vector<uint8_t> zeros(256, 0);
  TestImage copy(6, 5), noRed(6, 5);
  ASSERT_TRUE(TransformColors(picture.rows(), identity.data(), identity.data(), identity.data(), copy.rows()));
  ASSERT_TRUE(TransformColors(picture.rows(), zeros.data(), identity.data(), identity.data(), noRed.rows()));
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      // Even with identity tables the result is not an exact copy, because the fourth byte becomes
      // 0.
      EXPECT_EQ(copy.at(x, y), picture.at(x, y) & 0xFFFFFFu);
      EXPECT_EQ(noRed.at(x, y), picture.at(x, y) & 0x00FFFFu);
    }
}

// Three different tables, so a channel given the wrong table shows up. The chosen kernel and the plain one.
TEST(TransformColors, MatchesReferenceWithDistinctTables) {
  std::mt19937 rng(9);
  const std::vector<uint8_t> red = RandomBytes(rng, 256), green = RandomBytes(rng, 256),
                             blue = RandomBytes(rng, 256);
  for (auto transform : {TransformColors, TransformColors_C})
    for (bool bottomUp : {true, false}) {
      TestImage picture(19, 11, bottomUp), got(19, 11, !bottomUp), want(19, 11);
      picture.Randomize(rng);
      ASSERT_TRUE(transform(picture.rows(), red.data(), green.data(), blue.data(), got.rows()));
      // The reference takes blue before green, unlike the kernels; passing the tables in the same
      // order as above would swap two channels.
      data_reference::TransformColors(picture.rows(), red.data(), blue.data(), green.data(), want.rows());
      for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 19; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y));
      EXPECT_TRUE(got.PaddingIntact());
    }
}

TEST(TransformColors, RefusesMissingTablesAndOtherSizes) {
  const std::vector<uint8_t> table(256, 1);
  for (auto transform : {TransformColors_C, TransformColors_Wide}) {
    TestImage picture(3, 3), other(3, 2), out(3, 3);
    EXPECT_FALSE(transform(picture.rows(), table.data(), nullptr, table.data(), out.rows()));
    // The target is one row short of the source. Both it and the unused target of the call above
    // must keep the value of an unwritten pixel.
    EXPECT_FALSE(transform(picture.rows(), table.data(), table.data(), table.data(), other.rows()));
    EXPECT_EQ(out.at(0, 0), 0x5A5A5A5Au);
    EXPECT_EQ(other.at(0, 0), 0x5A5A5A5Au);
  }
}

TEST(CombineChannels, OnePictureThreeTimesIsACopy) {
  std::mt19937 rng(10);
  TestImage picture(7, 3), out(7, 3);
  picture.Randomize(rng);
  ASSERT_TRUE(CombineChannels(picture.rows(), picture.rows(), picture.rows(), out.rows()));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(out.at(x, y), picture.at(x, y) & 0xFFFFFFu);
}

TEST(CombineChannels, TakesEachChannelFromItsPicture) {
  std::mt19937 rng(11);
  // Green and the result are stored in the other row order than red and blue, so one shared row
  // step for the four pictures would mix up rows.
  TestImage red(13, 8), green(13, 8, false), blue(13, 8), got(13, 8, false), want(13, 8);
  red.Randomize(rng);
  green.Randomize(rng);
  blue.Randomize(rng);
  ASSERT_TRUE(CombineChannels(red.rows(), green.rows(), blue.rows(), got.rows()));
  // The blue picture comes second here, as the reference expects.
  data_reference::CombinePictures(red.rows(), blue.rows(), green.rows(), want.rows());
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y));
  EXPECT_TRUE(got.PaddingIntact());
}

TEST(CombineChannels, RefusesDifferentSizes) {
  TestImage a(4, 4), b(4, 3), out(4, 4);
  // The shorter picture stands in turn for green, blue and the target, so comparing one source
  // with the target is not enough.
  EXPECT_FALSE(CombineChannels(a.rows(), b.rows(), a.rows(), out.rows()));
  EXPECT_FALSE(CombineChannels(a.rows(), a.rows(), b.rows(), out.rows()));
  EXPECT_FALSE(CombineChannels(a.rows(), a.rows(), a.rows(), b.rows()));
  EXPECT_EQ(out.at(0, 0), 0x5A5A5A5Au);
}

}  // namespace
