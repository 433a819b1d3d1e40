// Pixel access: sources opened directly or through a 32-bit copy, targets created and handed over.
#include <cstring>
#include <random>

#include "frame_fixture.h"
#include "picture/pixels.h"

namespace {
using Pixels = FrameTest;

// A picture already 32 bits deep is used where it lies: the source points into the picture's own
// memory and takes a second reference, which closing gives back.
TEST_F(Pixels, ThirtyTwoBitPictureOpensInPlace) {
  REALpicture p = host::NewPicture(3, 2, 32);
  host::SetWord(p, 0, 0, 0x11223344);  // top-left
  host::SetWord(p, 2, 1, 0x55667788);  // bottom-right
  int draws = host::DrawCount();
  PixelSource s;
  ASSERT_TRUE(OpenPixelSource(s, p, true));
  EXPECT_EQ(host::DrawCount(), draws) << "no conversion";
  EXPECT_EQ(s.depth, 32);
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.height, 2);
  EXPECT_EQ(s.rowBytes, 12);
  // Rows are stored bottom-up, so row 0 starts (2 - 1) * 12 = 12 bytes after bits.
  EXPECT_EQ(s.row, s.bits + 12) << "row 0 is the last stored row";
  EXPECT_EQ(s.picture, p);
  EXPECT_EQ(host::RefCount(p), 2);
  PixelRows rows = Rows(s);
  EXPECT_EQ(rows.At(0, 0), 0x11223344u);
  EXPECT_EQ(rows.At(2, 1), 0x55667788u);
  // Word 2 of the first stored row is x = 2 in y = 1, the pixel set to 0x55667788 above.
  EXPECT_EQ(reinterpret_cast<uint32_t*>(s.bits)[2], 0x55667788u) << "bottom row first in memory";
  EXPECT_GT(host::OutstandingLocks(), 0);
  ClosePixelSource(s);
  // Releasing again here would take the test's own reference, and the count below would be 0
  // instead of 1.
  ClosePixelSource(s);  // safe twice
  EXPECT_EQ(host::RefCount(p), 1);
  host::Release(p);
}

struct Kind {
  int bits;
  // Decides together with the depth: a 32-bit picture of type 7 is converted too, as Kind{32, 7}
  // below shows.
  uint32_t descriptionType;
};

class OtherKinds : public FrameTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(OtherKinds, OpenThroughA32BitCopyThatClosingReleases) {
  Kind k = GetParam();
  REALpicture p = host::NewDibPicture(5, 3, k.bits, k.descriptionType);
  std::mt19937 random(k.bits);
  // Raw values are masked to what the depth can hold: 0 to 15 for 4 bits, 0 to 255 for 8; 24 and
  // 32 bits both get 24 random bits.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) host::SetRaw(p, x, y, random() & (k.bits >= 24 ? 0xFFFFFF : (1u << k.bits) - 1));
  host::Counts before = host::LiveCounts();
  PixelSource s;
  ASSERT_TRUE(OpenPixelSource(s, p, true));
  EXPECT_NE(s.picture, p);
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 3);
  EXPECT_EQ(s.rowBytes, 20);
  EXPECT_EQ(host::RefCount(s.picture), 1) << "the source holds the only reference to the copy";
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Rows(s).At(x, y) & 0xFFFFFF, host::Colour(p, x, y)) << x << "," << y;
  ClosePixelSource(s);
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());

  PixelSource direct;
  EXPECT_FALSE(OpenPixelSource(direct, p, false)) << "no conversion asked for";
  ClosePixelSource(direct);

  REALpicture clone = CloneTo32Bit(p);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(host::Depth(clone), 32);
  EXPECT_EQ(host::Colour(clone, 4, 2), host::Colour(p, 4, 2));
  host::Release(clone);
  host::Release(p);
}

INSTANTIATE_TEST_SUITE_P(Depths, OtherKinds,
                         ::testing::Values(Kind{1, 5}, Kind{4, 5}, Kind{8, 5}, Kind{16, 5}, Kind{24, 5}, Kind{32, 7}),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                           // Names in a suite must differ, and depth 32 could also occur with
                           // another type, so both numbers go in: Kind{32, 7} gives Bits32Type7.
                           return "Bits" + std::to_string(i.param.bits) + "Type" + std::to_string(i.param.descriptionType);
                         });

TEST_F(Pixels, NilPictures) {
  PixelSource s;
  EXPECT_FALSE(OpenPixelSource(s, nullptr, true));
  ClosePixelSource(s);
  EXPECT_EQ(CloneTo32Bit(nullptr), nullptr);
}

TEST_F(Pixels, TargetIsANew32BitPictureHandedOver) {
  // Without the pattern an untouched pixel would be plain white, and the check of pixel (0, 0)
  // below would say less.
  host::ScopedPictureFill pattern(host::PictureFill::kPattern);
  PixelTarget t;
  ASSERT_TRUE(CreatePixelTarget(t, 3, 5));
  EXPECT_EQ(t.width, 3);
  EXPECT_EQ(t.height, 5);
  EXPECT_EQ(t.rowBytes, 12);
  // With five rows, row 0 lies (5 - 1) * 12 = 48 bytes after bits.
  EXPECT_EQ(t.row, t.bits + 4 * 12);
  Rows(t).At(1, 0) = 0x00ABCDEF;
  REALpicture p = FinishPixelTarget(t);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(host::RefCount(p), 1);
  EXPECT_EQ(host::Word(p, 1, 0), 0x00ABCDEFu);
  EXPECT_EQ(host::Word(p, 0, 0), host::kFillWord) << "unwritten pixels keep what the host gave";
  host::Release(p);

  // The same variable serves again once its picture is handed over. Discarding must release the
  // new picture, or the fixture's live counts differ at the end.
  ASSERT_TRUE(CreatePixelTarget(t, 2, 2));
  DiscardPixelTarget(t);
}

TEST_F(Pixels, TargetsThatCannotExistCreateNothing) {
  // The large sizes break 32-bit arithmetic: 0x40000000 * 4 bytes a row and 65536 * 65536 pixels
  // are both 2^32, which wraps to 0.
  struct { int w, h; } sizes[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {0x40000000, 2}, {65536, 65536}, {0x7FFFFFFF, 1}};
  for (auto size : sizes) {
    PixelTarget t;
    EXPECT_FALSE(CreatePixelTarget(t, size.w, size.h)) << size.w << " x " << size.h;
    EXPECT_EQ(t.picture, nullptr);
  }
  // The host cannot make the picture: no target, no copy, no converted source.
  REALpicture eight = host::NewDibPicture(2, 2, 8);
  // The 8-bit picture has to exist before this line, since new pictures are refused from here
  // until the -1 below.
  host::FailPicturesAfter(0);
  PixelTarget t;
  EXPECT_FALSE(CreatePixelTarget(t, 4, 4));
  EXPECT_EQ(CloneTo32Bit(eight), nullptr);
  PixelSource s;
  EXPECT_FALSE(OpenPixelSource(s, eight, true));
  ClosePixelSource(s);
  host::FailPicturesAfter(-1);
  host::Release(eight);
}
}  // namespace
