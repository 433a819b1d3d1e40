// The folded hash and the word-wise XOR against their plain loops, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "system/byte_ops.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Random bytes drawn mostly from around the capitals' bounds ('@', 'A', 'Z', '[', and the same with
// the top bit set), where a wrong case test shows; the rest from all 256 values.
Bytes Mixed(size_t n, uint32_t seed) {
  static const uint8_t kEdges[] = {'@', 'A', 'B', 'Y', 'Z', '[', '`', 'a', 'z', '{', 0xC0, 0xC1, 0xDA, 0xDB, 0x00, 0xFF};
  std::mt19937 random(seed);
  Bytes b(n);
  for (uint8_t& byte : b) {
    uint32_t r = random();
    byte = (r & 1) ? kEdges[(r >> 1) % sizeof kEdges] : static_cast<uint8_t>(r >> 8);
  }
  return b;
}

TEST(Hash32, KnownValues) {
  struct Case {
    const char* text;
    uint32_t hash;
  } cases[] = {{"", 1}, {"a", 113}, {"abc", 4915}, {"ABC", 4915}};
  for (const Case& c : cases)
    EXPECT_EQ(Hash32(reinterpret_cast<const uint8_t*>(c.text), strlen(c.text)), c.hash) << c.text;
}

TEST(Hash32, FoldMatchesPlainLoop) {
  // Every length up to 300 (each start offset of a block and tail), then large strings, at an odd
  // address too so that no load may assume alignment.
  for (size_t n = 0; n <= 300; ++n) {
    Bytes b = Mixed(n + 1, static_cast<uint32_t>(n));
    ASSERT_EQ(Hash32(b.data(), n), Hash32_C(b.data(), n)) << "length " << n;
    ASSERT_EQ(Hash32(b.data() + 1, n), Hash32_C(b.data() + 1, n)) << "length " << n << " at offset 1";
  }
  for (size_t n : {size_t(1) << 20, (size_t(3) << 20) + 7}) {
    Bytes b = Mixed(n, 99);
    EXPECT_EQ(Hash32(b.data(), n), Hash32_C(b.data(), n)) << "length " << n;
  }
  Bytes capitals(1000, 'Q');
  EXPECT_EQ(Hash32(capitals.data(), capitals.size()), Hash32_C(capitals.data(), capitals.size()));
}

TEST(XorWholeWords, MatchesPlainLoopAndLeavesTheTail) {
  for (size_t n = 0; n <= 300; ++n) {
    // The span sits between two guard bytes, which must keep their value.
    Bytes source = Mixed(n + 3, static_cast<uint32_t>(1000 + n));
    Bytes fast = source, plain = source;
    const uint8_t v = static_cast<uint8_t>(n * 37 + 1);
    XorWholeWords(fast.data() + 1, n, v);
    XorWholeWords_C(plain.data() + 1, n, v);
    ASSERT_EQ(fast, plain) << "length " << n;
    for (size_t i = n / 4 * 4; i < n; ++i) ASSERT_EQ(fast[1 + i], source[1 + i]) << "tail byte " << i;
  }
  const size_t n = (size_t(2) << 20) + 3;
  Bytes source = Mixed(n, 7), fast = source, plain = source;
  XorWholeWords(fast.data(), n, 0xA5);
  XorWholeWords_C(plain.data(), n, 0xA5);
  EXPECT_EQ(fast, plain);
  XorWholeWords(fast.data(), n, 0xA5);
  EXPECT_EQ(fast, source);
}

}  // namespace
