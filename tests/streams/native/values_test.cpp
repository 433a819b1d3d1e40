// The stream value layer over an in-memory pair of byte primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "streams/offsets.h"
#include "streams/values.h"

namespace {

// Bytes and a position, with the primitives' contract: reads stop at the end, writes overwrite and
// extend, a count <= 0 transfers nothing. `capacity` limits how much one write can take.
struct Memory {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  // The default sets no limit; a small value makes a write come out short.
  size_t capacity = SIZE_MAX;
  // Counts calls, including those that transfer nothing, so a test can show that a function never
  // asked the stream at all.
  int reads = 0;
};

// Copies without moving the position. Read is built on it, so looking and reading agree on how
// many bytes there are.
int32_t Peek(void* stream, int32_t count, void* destination) {
  Memory* m = static_cast<Memory*>(stream);
  ++m->reads;
  // The position may lie at or beyond the end. Returning here also keeps the unsigned subtraction
  // below from wrapping to a huge count.
  if (count <= 0 || !destination || m->position >= m->bytes.size()) return 0;
  size_t n = std::min(static_cast<size_t>(count), m->bytes.size() - m->position);
  memcpy(destination, m->bytes.data() + m->position, n);
  return static_cast<int32_t>(n);
}

int32_t Read(void* stream, int32_t count, void* destination) {
  int32_t n = Peek(stream, count, destination);
  // n is never negative, as Peek gives 0 for whatever it refuses, so the position only moves
  // forward.
  static_cast<Memory*>(stream)->position += n;
  return n;
}

int32_t Write(void* stream, int32_t count, const void* source) {
  Memory* m = static_cast<Memory*>(stream);
  if (count <= 0 || !source) return 0;
  size_t n = std::min(static_cast<size_t>(count), m->capacity);
  // Grows the vector but never shrinks it: a write in the middle keeps the tail, and one beyond
  // the end fills the gap with zeros.
  if (m->bytes.size() < m->position + n) m->bytes.resize(m->position + n);
  memcpy(m->bytes.data() + m->position, source, n);
  m->position += n;
  return static_cast<int32_t>(n);
}

class Values : public ::testing::Test {
 protected:
  // The channel carries a pointer to the fixture's memory, so channels built anew for each call
  // still share one set of bytes and one position.
  ByteChannel Channel(bool littleEndian = false) { return ByteChannel{&memory, Read, Write, littleEndian}; }
  ByteChannel PeekChannel() { return ByteChannel{&memory, Peek, Write, false}; }
  // Resets the bytes and the position but not the capacity or the read counter; tests that use
  // those set them themselves.
  void Fill(const std::vector<uint8_t>& bytes) {
    memory.bytes = bytes;
    memory.position = 0;
  }
  Memory memory;
};

// ---- integers in both byte orders ----
struct IntegerCase {
  int width;            // 1, 2 or 4
  int32_t written;      // value handed to the write
  int32_t readBack;     // what the read gives
  std::vector<uint8_t> bigEndian;
};

// Each row gives the big-endian bytes, from which the test derives the other order. A short is
// sign-extended from its 16 bits: 0x12345678 keeps 0x5678, which stays positive, while 65535 keeps
// 0xFFFF and comes back as -1.
const IntegerCase kIntegers[] = {
    {1, 0, 0, {0x00}},
    {1, 255, 255, {0xFF}},
    {1, -1, 255, {0xFF}},  // the low 8 bits, read back unsigned
    {1, 0x1234, 0x34, {0x34}},
    {2, 258, 258, {0x01, 0x02}},
    {2, 0, 0, {0x00, 0x00}},
    {2, 32767, 32767, {0x7F, 0xFF}},
    {2, -32768, -32768, {0x80, 0x00}},
    {2, -2, -2, {0xFF, 0xFE}},
    {2, 65535, -1, {0xFF, 0xFF}},  // the low 16 bits, sign-extended
    {2, 0x12345678, 0x5678, {0x56, 0x78}},
    {4, 1, 1, {0x00, 0x00, 0x00, 0x01}},
    {4, 0, 0, {0x00, 0x00, 0x00, 0x00}},
    {4, -2, -2, {0xFF, 0xFF, 0xFF, 0xFE}},
    {4, INT32_MAX, INT32_MAX, {0x7F, 0xFF, 0xFF, 0xFF}},
    {4, INT32_MIN, INT32_MIN, {0x80, 0x00, 0x00, 0x00}},
    {4, 0x01020304, 0x01020304, {0x01, 0x02, 0x03, 0x04}},
};

void WriteValue(const ByteChannel& c, int width, int32_t v) {
  if (width == 1) WriteByteValue(c, v);
  if (width == 2) WriteShortValue(c, v);
  if (width == 4) WriteLongValue(c, v);
}

int32_t ReadValue(const ByteChannel& c, int width) {
  return width == 1 ? ReadByteValue(c) : width == 2 ? ReadShortValue(c) : ReadLongValue(c);
}

TEST_F(Values, IntegersInBothByteOrders) {
  for (bool little : {false, true}) {
    for (const IntegerCase& k : kIntegers) {
      SCOPED_TRACE(std::to_string(k.width) + " bytes of " + std::to_string(k.written) + (little ? " LE" : " BE"));
      Fill({});
      WriteValue(Channel(little), k.width, k.written);
      std::vector<uint8_t> expected = k.bigEndian;
      if (little) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(memory.bytes, expected);
      memory.position = 0;
      EXPECT_EQ(ReadValue(Channel(little), k.width), k.readBack);
      // Checks the width consumed, which the value alone would not show.
      EXPECT_EQ(memory.position, static_cast<size_t>(k.width));
    }
  }
}

TEST_F(Values, ShortReadsGiveZeroAndConsumeWhatWasThere) {
  for (int width : {2, 4}) {
    for (int have = 0; have < width; ++have) {
      SCOPED_TRACE(std::to_string(have) + " of " + std::to_string(width));
      // The filler is not zero, so a value put together from the partial bytes would differ from
      // the expected 0.
      Fill(std::vector<uint8_t>(have, 0x7F));
      EXPECT_EQ(ReadValue(Channel(), width), 0);
      EXPECT_EQ(memory.position, static_cast<size_t>(have));
    }
  }
  Fill({});
  EXPECT_EQ(ReadByteValue(Channel()), 0);
}

TEST_F(Values, LookingLeavesThePosition) {
  Fill({0xFF, 0xFE, 0x00});
  // Three looks start at the same first byte: FF FE is -2 as a signed short, FF alone is 255 as an
  // unsigned byte.
  EXPECT_EQ(ReadShortValue(PeekChannel()), -2);
  EXPECT_EQ(ReadByteValue(PeekChannel()), 0xFF);
  EXPECT_EQ(ReadLongValue(PeekChannel()), 0);  // three bytes left: too few
  EXPECT_EQ(memory.position, 0u);
}

// ---- raw runs ----
TEST_F(Values, ChunksHoldExactlyTheBytesRead) {
  Fill({'a', 'b', 'c'});
  // The count is the number of bytes read, 3, not the 10 asked for. The buffer is the caller's
  // until FreeChunk, which also clears the pointer in the chunk.
  Chunk c = ReadChunk(Channel(), 10);
  ASSERT_NE(c.bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c.bytes), c.count), "abc");
  FreeChunk(c);
  EXPECT_EQ(c.bytes, nullptr);
  // At the end: nothing, and no buffer to free.
  c = ReadChunk(Channel(), 10);
  EXPECT_EQ(c.bytes, nullptr);
  EXPECT_EQ(c.count, 0);
}

TEST_F(Values, ChunksOfNoBytesOrOfAnUnallocatableCountReadNothing) {
  Fill({'a', 'b', 'c'});
  for (int32_t count : {0, -5, INT32_MIN}) {
    memory.reads = 0;
    Chunk c = ReadChunk(Channel(), count);
    EXPECT_EQ(c.bytes, nullptr) << count;
    // No call reached the stream: such counts are turned away before any read, not merely answered
    // with nothing.
    EXPECT_EQ(memory.reads, 0) << count;
  }
  EXPECT_EQ(memory.position, 0u);
}

TEST_F(Values, RawWritesPassCountsThrough) {
  WriteRaw(Channel(), "xyz", 3);
  // Neither the null source nor the negative count adds a byte, so only the first write shows in
  // the result.
  WriteRaw(Channel(), nullptr, 3);
  WriteRaw(Channel(), "q", -1);
  EXPECT_EQ(std::string(memory.bytes.begin(), memory.bytes.end()), "xyz");
}

// ---- length-prefixed strings ----
std::string Text(const uint8_t* text, int32_t n) { return std::string(reinterpret_cast<const char*>(text), n); }

TEST_F(Values, PStringsRoundTrip) {
  WritePString(Channel(), "abc", 3);
  EXPECT_EQ(memory.bytes, (std::vector<uint8_t>{3, 'a', 'b', 'c'}));
  memory.position = 0;
  PStringBuffer buffer;
  const uint8_t* text;
  // Looks first and then reads the same string: both give "abc", but only the read moves on, by 1
  // + 3 = 4 bytes.
  int32_t n = LookPString(PeekChannel(), buffer, &text);
  EXPECT_EQ(Text(text, n), "abc");
  EXPECT_EQ(memory.position, 0u);
  n = ReadPString(Channel(), buffer, &text);
  EXPECT_EQ(Text(text, n), "abc");
  EXPECT_EQ(memory.position, 4u);
}

TEST_F(Values, LongStringsKeepTheirFirst255Bytes) {
  std::string s(300, 'x');
  // Marks the last byte that fits, the 255th, and the first that is dropped, so a cut one byte off
  // changes the result. The single length byte cannot count past 255.
  s[254] = 'L';
  s[255] = 'N';
  WritePString(Channel(), s.data(), static_cast<uint32_t>(s.size()));
  ASSERT_EQ(memory.bytes.size(), 256u);
  EXPECT_EQ(memory.bytes[0], 255);
  memory.position = 0;
  PStringBuffer buffer;
  const uint8_t* text;
  int32_t n = ReadPString(Channel(), buffer, &text);
  EXPECT_EQ(Text(text, n), s.substr(0, 255));
  EXPECT_EQ(memory.position, 256u);
}

TEST_F(Values, PStringsCutShortOrEmpty) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string text;
    size_t consumed;
  };
  // The returned length is what was there, not what was announced: {5, 'a', 'b'} gives 2 and
  // consumes 3 bytes, the length byte included.
  const Case cases[] = {
      {{}, "", 0},                  // nothing at all
      {{0}, "", 1},                 // a zero length byte is consumed
      {{5, 'a', 'b'}, "ab", 3},     // fewer bytes than announced
      {{2}, "", 1},                 // a length byte and nothing after it
      {{1, 'z', 'q'}, "z", 2},
  };
  for (const Case& k : cases) {
    PStringBuffer buffer;
    const uint8_t* text;
    Fill(k.bytes);
    int32_t n = LookPString(PeekChannel(), buffer, &text);
    EXPECT_EQ(Text(text, n), k.text);
    EXPECT_EQ(memory.position, 0u);
    n = ReadPString(Channel(), buffer, &text);
    EXPECT_EQ(Text(text, n), k.text);
    EXPECT_EQ(memory.position, k.consumed);
  }
}

TEST_F(Values, PStringWritesAreOneWriteOfLengthAndBytes) {
  memory.capacity = 2;  // a stream that takes only two bytes per write
  WritePString(Channel(), "abc", 3);
  // One write of 3 a b c is cut to 3 a. Had the length and the text been written separately, each
  // would have fitted or been cut on its own and the memory would hold 3 a b.
  EXPECT_EQ(memory.bytes, (std::vector<uint8_t>{3, 'a'}));
  // A whole new Memory also lifts the capacity limit, which Fill would leave in place.
  memory = Memory();
  // A null text writes nothing, whatever its length says, but an empty text is a valid string and
  // writes its zero length byte; hence the single 0.
  WritePString(Channel(), nullptr, 3);
  WritePString(Channel(), "", 0);
  EXPECT_EQ(memory.bytes, (std::vector<uint8_t>{0}));
}

// ---- offsets as doubles ----
TEST(Offsets, TruncateTowardZeroAndRefuseWhatIsNoOffset) {
  struct Case {
    double value;
    bool ok;
    int64_t offset;
  };
  // The range is closed below and open above: -2^63 is exactly INT64_MIN, while 2^63 is one more
  // than INT64_MAX. Negative values pass here, so refusing them as positions is left to the
  // callers.
  const Case cases[] = {
      {10.9, true, 10},
      {-0.5, true, 0},
      {3.9, true, 3},
      {-1.0, true, -1},
      {4294967296.0 + 7, true, 4294967303LL},
      {9007199254740993.0, true, 9007199254740992LL},  // beyond 2^53 the double itself is rounded
      {-9223372036854775808.0, true, INT64_MIN},
      {9223372036854775808.0, false, 0},  // 2^63
      {1e300, false, 0},
      {-1e300, false, 0},
      {std::numeric_limits<double>::infinity(), false, 0},
      {-std::numeric_limits<double>::infinity(), false, 0},
      {std::nan(""), false, 0},
  };
  for (const Case& k : cases) {
    // A marker value, to show that a refused conversion leaves the caller's variable untouched.
    int64_t offset = 12345;
    EXPECT_EQ(OffsetFromDouble(k.value, &offset), k.ok) << k.value;
    if (k.ok) EXPECT_EQ(offset, k.offset) << k.value;
    else EXPECT_EQ(offset, 12345) << k.value;
  }
  // The high word comes first: 1 * 2^32 + 5 = 4294967301. With all 64 bits set, the joined value
  // is signed and gives -1.
  EXPECT_EQ(DoubleFromOffset(Join64(1, 5)), 4294967301.0);
  EXPECT_EQ(Join64(0xFFFFFFFFu, 0xFFFFFFFFu), -1);
}

}  // namespace
