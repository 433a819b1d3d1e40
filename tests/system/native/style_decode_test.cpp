// The style string decoders over plain bytes.
#include <gtest/gtest.h>

#include <vector>

#include "system/style_decode.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Appends the high byte first. Only the low 16 bits of v are kept, which lets Put32 pass its whole
// value for the second half.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes& b, uint32_t v) {
  // The upper half goes first, so the four bytes come out big-endian: 0x00000105 becomes 00 00 01
  // 05.
  Put16(b, v >> 16);
  Put16(b, v);
}

// The values of one run record. The member order is not the byte order: MacStyles writes them out
// and puts the ascent and the filler byte in between, 4 + 2 + 2 + 2 + 1 + 1 + 2 + 6 = 20 bytes for
// each run.
struct MacRun {
  int32_t first;
  uint16_t height, font;
  uint8_t face;
  uint16_t size, red, green, blue;
};

// A Mac style string with the given stored count and run records.
Bytes MacStyles(uint32_t count, const std::vector<MacRun>& runs) {
  Bytes b;
  // The stored count is independent of runs.size(), so a test can claim more or fewer runs than
  // there are records.
  Put16(b, count);
  for (const MacRun& r : runs) {
    // The cast keeps the bit pattern of a negative offset: -7 is stored as FF FF FF F9 and must be
    // decoded as signed again.
    Put32(b, static_cast<uint32_t>(r.first));
    Put16(b, r.height);
    Put16(b, 0xBEEF);  // ascent, not used
    Put16(b, r.font);
    b.push_back(r.face);
    b.push_back(0xEE);  // filler
    Put16(b, r.size);
    Put16(b, r.red);
    Put16(b, r.green);
    Put16(b, r.blue);
  }
  return b;
}

TEST(MacStyle, RunFieldsAreReadBigEndian) {
  Bytes s = MacStyles(1, {{0, 14, 0x1234, 0x45, 12, 0xFFFF, 0x8000, 0x00FF}});
  // Two bytes of count and one record of 20 bytes.
  ASSERT_EQ(s.size(), 22u);
  ASSERT_EQ(MacStyleRunCount(s.data(), s.size()), 1u);
  // Run 0 of a text of 9 bytes. The text length is passed in because the style string does not
  // hold it.
  MacStyleRun r = MacStyleRunAt(s.data(), s.size(), 0, 9);
  EXPECT_EQ(r.firstByte, 0);
  EXPECT_EQ(r.lineHeight, 14);
  EXPECT_EQ(r.fontNumber, 0x1234);
  EXPECT_EQ(r.face, 0x45);
  EXPECT_EQ(r.fontSize, 12);
  EXPECT_EQ(r.red, 0xFFFF);
  EXPECT_EQ(r.green, 0x8000);
  EXPECT_EQ(r.blue, 0x00FF);
  EXPECT_EQ(r.textStart, 0u);
  EXPECT_EQ(r.textEnd, 9u);  // the last run reaches the end of the text
}

TEST(MacStyle, RunCountIsLimitedToWholeRecords) {
  const MacRun a = {0, 1, 2, 0, 3, 0, 0, 0};
  struct Case {
    const char* what;
    Bytes styles;
    uint32_t runs;
  } cases[] = {
      {"21 bytes", [&] {
         // Dropping the last byte leaves 21 of the 22 bytes that one run needs, so the stored
         // count of 1 must give no run.
         Bytes b = MacStyles(1, {a});
         b.pop_back();
         return b;
       }(), 0},
      {"stored count 0", MacStyles(0, {a}), 0},
      {"count 1, one record", MacStyles(1, {a}), 1},
      {"count 1, two records", MacStyles(1, {a, a}), 1},
      {"count 3, two records", MacStyles(3, {a, a}), 2},
      {"count 65535, two records and a half", [&] {
         // The string is 2 + 40 + 10 = 52 bytes long. (52 - 2) / 20 gives two whole records, and
         // that limit wins over the stored 65535.
         Bytes b = MacStyles(65535, {a, a});
         b.resize(b.size() + 10, 0);
         return b;
       }(), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(MacStyleRunCount(c.styles.data(), c.styles.size()), c.runs) << c.what;
  // A null pointer gives no runs even when the length passed with it is not zero.
  EXPECT_EQ(MacStyleRunCount(nullptr, 100), 0u);
}

// A run goes from its own first byte to that of the next run, or to the text end for the last run.
// Both bounds are held within 0 and the text length, and the end never lies before the start. With
// runs at 8 and 2, run 0 would end at 2, so it becomes the empty range 8 to 8, while run 1 still
// covers 2 to 12.
TEST(MacStyle, TextRangesStayInsideTheText) {
  struct Case {
    const char* what;
    std::vector<int32_t> firsts;
    uint32_t textLength;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
  } cases[] = {
      {"runs at 0 and 5 of 12", {0, 5}, 12, {{0, 5}, {5, 12}}},
      {"run past the text", {0, 20}, 12, {{0, 12}, {12, 12}}},
      {"negative first byte", {-7, 3}, 12, {{0, 3}, {3, 12}}},
      {"runs out of order", {8, 2}, 12, {{8, 8}, {2, 12}}},
      {"huge first byte", {0, 0x7FFFFFFF}, 12, {{0, 12}, {12, 12}}},
      {"empty text", {0, 5}, 0, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<MacRun> runs;
    // Only the first byte matters to the ranges, so the other fields stay zero.
    for (int32_t f : c.firsts) runs.push_back({f, 0, 0, 0, 0, 0, 0, 0});
    Bytes s = MacStyles(static_cast<uint32_t>(runs.size()), runs);
    for (uint32_t j = 0; j < c.ranges.size(); ++j) {
      MacStyleRun r = MacStyleRunAt(s.data(), s.size(), j, c.textLength);
      // firstByte is the stored value, not the limited one: for -7 it stays -7 while textStart is
      // 0.
      EXPECT_EQ(r.firstByte, c.firsts[j]) << c.what;
      EXPECT_EQ(r.textStart, c.ranges[j].first) << c.what << ", run " << j;
      EXPECT_EQ(r.textEnd, c.ranges[j].second) << c.what << ", run " << j;
    }
  }
}

TEST(MacStyle, LastWholeRecordEndsAtTheTextEndWhenTheCountClaimsMore) {
  // The count claims five runs but two records exist. Run 1 is thus the last one and must end at
  // the text length, not at an offset read from beyond the string. Members left out of the braces
  // are zero.
  Bytes s = MacStyles(5, {{0}, {4}});
  MacStyleRun r = MacStyleRunAt(s.data(), s.size(), 1, 10);
  EXPECT_EQ(r.textStart, 4u);
  EXPECT_EQ(r.textEnd, 10u);
  EXPECT_EQ(MacStyleRunAt(s.data(), s.size(), 2, 10).textEnd, 0u) << "no run past the records";
}

TEST(MacStyle, LastCountedRunEndsAtTheTextEndWhenMoreRecordsFollow) {
  // Records beyond the stored count are not runs: the last counted run does not stop at their first byte.
  Bytes s = MacStyles(1, {{2}, {4}});
  // The second record is whole, and its first byte 4 would be a plausible end. The stored count of
  // 1 rules it out, so the end is 10.
  MacStyleRun r = MacStyleRunAt(s.data(), s.size(), 0, 10);
  EXPECT_EQ(r.textStart, 2u);
  EXPECT_EQ(r.textEnd, 10u);
}

TEST(WinStyle, RecordsWithAndWithoutOptionalFields) {
  // A record is a flags byte, then the optional fields, then a size byte. Bit 0x08 announces a
  // length byte and a name, bit 0x10 three colour bytes, in that order. 0x19 has both bits, 0x06
  // has neither.
  const Bytes s = {
      0x19, 5, 'A', 'r', 'i', 'a', 'l', 10, 20, 30, 12,  // bold, a name, a colour, size 12
      0x06, 9,                                          // italic and underline, size 9
      0x10, 1, 2, 3, 7,                                 // a colour only
      0x08, 0, 8,                                       // a name of no bytes
  };
  EXPECT_EQ(WinStyleRecordCount(s.data(), s.size()), 4u);
  // The reader moves this offset past each record it accepts, so the reads below depend on their
  // order.
  size_t position = 0;
  WinStyleRecord r;

  ASSERT_TRUE(ReadWinStyleRecord(s.data(), s.size(), &position, &r));
  EXPECT_EQ(r.flags, 0x19);
  ASSERT_TRUE(r.hasFontName);
  // The name has no terminator and is followed directly by the colour bytes, so it must be taken
  // with its length.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.fontName), r.fontNameLength), "Arial");
  ASSERT_TRUE(r.hasColor);
  EXPECT_EQ(r.color[0], 10);
  EXPECT_EQ(r.color[1], 20);
  EXPECT_EQ(r.color[2], 30);
  EXPECT_EQ(r.fontSize, 12);
  // One flags byte, one length byte, five of name, three of colour and one of size.
  EXPECT_EQ(position, 11u);

  ASSERT_TRUE(ReadWinStyleRecord(s.data(), s.size(), &position, &r));
  EXPECT_EQ(r.flags, 0x06);
  EXPECT_FALSE(r.hasFontName);
  EXPECT_FALSE(r.hasColor);
  EXPECT_EQ(r.fontSize, 9);

  ASSERT_TRUE(ReadWinStyleRecord(s.data(), s.size(), &position, &r));
  EXPECT_TRUE(r.hasColor);
  EXPECT_FALSE(r.hasFontName);
  EXPECT_EQ(r.fontSize, 7);

  ASSERT_TRUE(ReadWinStyleRecord(s.data(), s.size(), &position, &r));
  // The flag decides whether a name is present, not its length: a name of no bytes still counts as
  // present.
  EXPECT_TRUE(r.hasFontName);
  EXPECT_EQ(r.fontNameLength, 0);
  EXPECT_EQ(r.fontSize, 8);

  // At the end of the string the read fails and leaves the offset where it was, which is how a
  // loop over the records stops.
  EXPECT_FALSE(ReadWinStyleRecord(s.data(), s.size(), &position, &r));
  EXPECT_EQ(position, s.size());
}

// Each string is cut at a different field. A record that does not fit whole is neither counted nor
// read, and the offset stays at its start.
TEST(WinStyle, TruncatedRecordsAreNotRead) {
  struct Case {
    const char* what;
    Bytes styles;
    size_t whole;
  } cases[] = {
      {"empty", {}, 0},
      {"flags without size", {0x01}, 0},
      {"name length missing", {0x08}, 0},
      {"name longer than the rest", {0x08, 200, 'a', 'b', 12}, 0},
      {"colour cut short", {0x10, 1, 2}, 0},
      {"size missing after colour", {0x10, 1, 2, 3}, 0},
      {"one whole, then a cut one", {0x00, 12, 0x18, 3, 'a', 'b', 'c', 1, 2}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinStyleRecordCount(c.styles.data(), c.styles.size()), c.whole) << c.what;
    size_t position = 0;
    WinStyleRecord r;
    // Steps over the whole records so that the next read meets the cut one. In the last case that
    // is one record of two bytes; the next announces three colour bytes but has only two.
    for (size_t k = 0; k < c.whole; ++k) ASSERT_TRUE(ReadWinStyleRecord(c.styles.data(), c.styles.size(), &position, &r));
    const size_t before = position;
    EXPECT_FALSE(ReadWinStyleRecord(c.styles.data(), c.styles.size(), &position, &r)) << c.what;
    EXPECT_EQ(position, before) << c.what;
  }
}

// Each colour component is 16 bits wide and gives its high byte to 0xRRGGBB: 0x8000 in green
// becomes 0x80 in the middle byte.
TEST(StyleColor, FromComponents) {
  struct Case {
    int32_t red, green, blue;
    uint32_t color;
  } cases[] = {
      {0xFFFF, 0x8000, 0, 0xFF8000},
      {0x1212, 0x3434, 0x5656, 0x123456},
      {0x1212, 0xFF00, 0x5656, 0x12FF56},
      {0x12FF, 0x34FF, 0x56FF, 0x123456},  // low bytes do not count
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorFromComponents(c.red, c.green, c.blue), c.color) << std::hex << c.color;
  // Components outside 0 to 65535 follow the same shifts and stay defined.
  EXPECT_EQ(ColorFromComponents(-256, 0, 0), 0xFFFF0000u);
  // 0xFF800000 is INT32_MIN shifted right by eight places with its sign kept. The red and green
  // parts add no other bits to it.
  EXPECT_EQ(ColorFromComponents(INT32_MIN, INT32_MIN, INT32_MIN), 0xFF800000u);
}

}  // namespace
