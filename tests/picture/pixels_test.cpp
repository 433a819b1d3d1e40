// CloneYVK end to end: a 32-bit copy of any picture through the host's drawing.
#include "support/plugin_test.h"

namespace {
using Clone = PictureTest;

TEST_F(Clone, CopiesEveryKindTo32Bits) {
  const struct {
    int bits;
    uint32_t type;
  } kinds[] = {{1, 5}, {4, 5}, {8, 5}, {16, 5}, {24, 5}, {32, 5}, {32, 9}};
  std::mt19937 random(7);
  for (auto k : kinds) {
    Held p(host::NewDibPicture(7, 5, k.bits, k.type));
    // The mask keeps a raw value within its depth: 16 bits give 0xFFFF and 1 bit gives 1. From 24
    // bits up the top byte stays 0.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) host::SetRaw(p, x, y, random() & (k.bits >= 24 ? 0xFFFFFF : (1u << k.bits) - 1));
    Held clone(host::Call(p, "CloneYVK as picture").object());
    ASSERT_NE(clone.get(), nullptr) << k.bits;
    EXPECT_NE(clone.get(), p.get());
    EXPECT_EQ(host::Depth(clone), 32);
    EXPECT_EQ(host::DescriptionType(clone), 5u);
    EXPECT_EQ(host::Width(clone), 7);
    EXPECT_EQ(host::Height(clone), 5);
    // Colours are compared instead of raw values, since an index or a 16-bit value in the source
    // becomes a full colour word in the copy.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(host::Colour(clone, x, y), host::Colour(p, x, y)) << k.bits << ": " << x << "," << y;
  }
}

TEST_F(Clone, NilAndFailedAllocationGiveNil) {
  EXPECT_EQ(host::CallExtension("Picture", nullptr, "CloneYVK as picture").object(), nullptr);
  Held p(host::NewPicture(3, 3));
  // The failure is armed after the source picture exists, so it hits the copy.
  host::FailPicturesAfter(0);
  EXPECT_EQ(host::Call(p, "CloneYVK as picture").object(), nullptr);
}
}  // namespace
