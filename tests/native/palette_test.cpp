/*
 * Checks the fixed palettes, the functions that fill ramp and web palettes, the colour count, the
 * choice of indexed depth and the conversion of system palette entries. Tables are compared with
 * the reference entry by entry, and limits are pinned with literal values. The colour count tests
 * use the ramp and web palettes as input, so a fault in those can show up there as well.
 */
#include "picture/kernels/palette.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "picture/rows.h"
#include "tests/reference/palette.h"

namespace {

// Copies kPaletteEntries values; the callers index the copy up to 255.
std::vector<uint32_t> Table(const uint32_t* table) { return std::vector<uint32_t>(table, table + kPaletteEntries); }

TEST(FixedPalettes, WindowsTableHoldsEveryEntryAsWritten) {
  std::vector<uint32_t> expected = reference::WindowsPalette();
  // Asserted, not just expected, because the loop below indexes up to 255.
  ASSERT_EQ(expected.size(), 256u);
  std::vector<uint32_t> table = Table(kWindowsPalette);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], expected[i]) << "entry " << i;
}

TEST(FixedPalettes, PalmTableIsTheCubeWithoutBlackThenGreysThenBlack) {
  std::vector<uint32_t> expected = reference::PalmPalette();
  ASSERT_EQ(expected.size(), 256u);
  std::vector<uint32_t> table = Table(kPalmPalette);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], expected[i]) << "entry " << i;
}

// Entry i of a ramp is i times the step. As i is at most 255, no byte carries into the next: 255 *
// 0x010101 is 0xFFFFFF.
TEST(MadePalettes, RampsAndTheWebCube) {
  struct Ramp {
    uint32_t step;
    uint32_t entry1, entry255;
  };
  const Ramp ramps[] = {{0x010101, 0x010101, 0xFFFFFF}, {0x10000, 0x010000, 0xFF0000}, {0x100, 0x000100, 0x00FF00},
                        {1, 0x000001, 0x0000FF}};
  for (const Ramp& r : ramps) {
    // The prefill is no entry of any ramp here, so an entry left unwritten is noticed.
    std::vector<uint32_t> colours(256, 0xDEADBEEF);
    RampPalette(colours.data(), r.step);
    EXPECT_EQ(colours[0], 0u);
    EXPECT_EQ(colours[1], r.entry1);
    EXPECT_EQ(colours[255], r.entry255);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(colours[i], i * r.step) << "step " << r.step << " entry " << i;
  }
  std::vector<uint32_t> web(256, 0xDEADBEEF);
  WebPalette(web.data());
  EXPECT_EQ(web, reference::WebPalette());
  EXPECT_EQ(web[0], 0xFFFFFFu);
  // Blue falls first, by 0x33 per entry. Six levels for each colour give 216 entries, from white
  // at 0 to black at 215.
  EXPECT_EQ(web[1], 0xFFFFCCu);
  EXPECT_EQ(web[215], 0u);
  for (int i = 216; i < 256; ++i) EXPECT_EQ(web[i], 0u) << i;
}

TEST(CountColors, DistinctColoursAmongTheFirstCount) {
  std::vector<uint32_t> grey(256), web(256), black(256, 0);
  RampPalette(grey.data(), 0x010101);
  WebPalette(web.data());
  EXPECT_EQ(CountColors(grey.data(), 256), 256);
  EXPECT_EQ(CountColors(black.data(), 3), 1);
  // The 40 zeros after the cube equal its black at entry 215, so they add nothing to the 216. The
  // first 215 entries stop just before black and are all distinct.
  EXPECT_EQ(CountColors(web.data(), 256), 216);
  EXPECT_EQ(CountColors(web.data(), 215), 215);
  EXPECT_EQ(CountColors(black.data(), 1), 1);
  EXPECT_EQ(CountColors(black.data(), 0), 0);

  // Few distinct values so that repeats are common; every count from 0 to 256.
  std::mt19937 random(6);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint32_t> colours(256);
    // From 1 to 512 possible values: round 0 has a single colour, round 9 has few repeats.
    uint32_t spread = 1u << (round % 10);
    // The remainder is taken before the multiplication, which spreads each value over several
    // bytes and keeps different values different.
    for (uint32_t& c : colours) c = random() % spread * 0x010203;
    for (int32_t count = 0; count <= 256; ++count)
      ASSERT_EQ(CountColors(colours.data(), count), reference::CountColors(colours.data(), count))
          << "round " << round << " count " << count;
  }
}

TEST(CountColors, CountsOutsideTheTableNeverReadPastIt) {
  // An exactly sized heap table: the sanitizer reports any read past entry 255.
  std::vector<uint32_t> colours(256);
  // Entries repeat after 100, so any count that covers the table gives 100.
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i % 100;
  const int32_t above[] = {257, 1000, INT32_MAX};
  for (int32_t count : above) EXPECT_EQ(CountColors(colours.data(), count), 100) << count;
  const int32_t below[] = {-1, -256, INT32_MIN};
  // A negative count comes back unchanged, where 0 gives 0.
  for (int32_t count : below) EXPECT_EQ(CountColors(colours.data(), count), count) << count;
}

// Counts 1 and 2 need 1 bit, up to 4 need 2, up to 16 need 4 and up to 256 need 8. Anything below
// 1 or above 256 gives 0, meaning no indexed depth.
TEST(PaletteDepth, SmallestIndexedDepthThatHoldsTheCount) {
  struct Case {
    int32_t count, depth;
  };
  const Case cases[] = {{2, 1},   {16, 4},  {17, 8},  {300, 0}, {1, 1},   {3, 2},        {4, 2},
                        {5, 4},   {256, 8}, {257, 0}, {0, 0},   {-1, 0},  {INT32_MIN, 0}, {INT32_MAX, 0}};
  for (const Case& c : cases) EXPECT_EQ(PaletteDepth(c.count), c.depth) << c.count;
}

TEST(SystemPalette, EntriesAskedForAndTheirColours) {
  struct Case {
    int32_t planes, bitsPixel;
    uint32_t entries;
  };
  // These results fit 1 shifted left by planes * bitsPixel modulo 32, capped at 256: 4 x 1 gives
  // 16, 24 bits give 256, 32 wraps to 1 and 33 to 2, while -1 acts as 31 and meets the cap.
  const Case cases[] = {{1, 1, 2},    {1, 4, 16},  {4, 1, 16},   {1, 8, 256}, {1, 32, 1},  {0, 0, 1},
                        {1, 16, 256}, {1, 24, 256}, {2, 16, 1}, {1, -1, 256}, {1, 33, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(SystemPaletteEntries(c.planes, c.bitsPixel), c.entries) << c.planes << " x " << c.bitsPixel;

  // Entries are red, green, blue, flags in memory; colours are 0x00RRGGBB.
  std::vector<uint8_t> entries(300 * 4);
  // The bytes run 1, 8, 15, 22, 29, 36, 43. The first colour is 0x01080F, the 22 is its skipped
  // flags byte, and the second colour is 0x1D242B.
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint32_t> colours(256, 0xDEADBEEF);
  EXPECT_EQ(ColoursFromPaletteEntries(entries.data(), 2, colours.data()), 2u);
  EXPECT_EQ(colours[0], 0x01080Fu);
  EXPECT_EQ(colours[1], 0x1D242Bu);
  // Just the two requested entries are written.
  EXPECT_EQ(colours[2], 0xDEADBEEFu);
  // The source really has 300 entries, but the target has room for 256, so the count is cut. The
  // last one used starts at byte 255 * 4 = 1020.
  EXPECT_EQ(ColoursFromPaletteEntries(entries.data(), 300, colours.data()), 256u);
  EXPECT_EQ(colours[255], Pixel(entries[1020], entries[1021], entries[1022]));
  EXPECT_EQ(ColoursFromPaletteEntries(nullptr, 5, colours.data()), 0u);
}

}  // namespace
