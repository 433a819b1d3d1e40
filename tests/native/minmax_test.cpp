/*
 * Checks the searches for the smallest and largest red, green, blue and channel sum, and the
 * positions where they occur. Results are preset with recognisable values, a search runs over
 * them, and the fields are then compared either with the reference or with literal numbers. This
 * shows both what a search writes and what it leaves alone. ExpectSearch covers both the chosen
 * and the plain kernel, while the literal tests use only the chosen one.
 */
#include "picture/kernels/minmax.h"

#include <gtest/gtest.h>

#include <string.h>

#include "data_image.h"
#include "tests/reference/minmax.h"

namespace {
using data_test::RandomBytes;
using data_test::TestImage;

// Indexed by the search number, so the order must follow the enum.
const char* const kNames[kMinMaxSearchCount] = {
    "FindAll",    "FindRed",      "FindGreen",     "FindBlue",    "FindSum",
    "FindMinRed", "FindMinGreen", "FindMinBlue",   "FindMinSum",  "FindMinAll",
    "FindMaxRed", "FindMaxGreen", "FindMaxBlue",   "FindMaxSum",  "FindMaxAll"};

// Fields preset to values no search produces, so a field written outside a search's subset shows.
MinMaxResults Marked() {
  MinMaxResults r;
  // The results are treated as 24 consecutive int32 values, four groups of six. A new field or
  // another type in MinMaxResults would break this view and the loops that use it.
  int32_t* fields = reinterpret_cast<int32_t*>(&r);
  // Red takes 1000 to 1005, blue starts at 1012 and sum at 1018. Real results stay below these, as
  // the largest sum is 3 * 255 = 765.
  for (int i = 0; i < 24; ++i) fields[i] = 1000 + i;
  return r;
}

// The chosen kernel and the plain one.
void ExpectSearch(MinMaxSearch search, TestImage* picture) {
  SCOPED_TRACE(kNames[search]);
  PixelRows rows;
  // rows must outlive the calls below, which receive its address, or null when there is no
  // picture.
  if (picture) rows = picture->rows();
  MinMaxResults want = Marked();
  data_reference::ApplySearch(search, picture ? &rows : nullptr, reinterpret_cast<int32_t*>(&want));
  for (auto run : {RunMinMaxSearch, RunMinMaxSearch_C}) {
    // Preset again for each kernel, so the second cannot pass on values left by the first.
    MinMaxResults got = Marked();
    run(search, picture ? &rows : nullptr, got);
    const int32_t* g = reinterpret_cast<const int32_t*>(&got);
    const int32_t* w = reinterpret_cast<const int32_t*>(&want);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(g[i], w[i]) << "field " << i << (run == RunMinMaxSearch_C ? ", plain" : "");
  }
}

// Every search against the transcription, covering the subset each writes: on random pictures with
// narrow value ranges (many ties, extremes found late), and with no picture (start values).
TEST(MinMax, EverySearchMatchesReference) {
  std::mt19937 rng(12);
  // {0, 0} and {255, 255} make the extremes equal to the start values, where a position may stay
  // at -1.
  const int ranges[][2] = {{0, 255}, {100, 103}, {0, 0}, {255, 255}, {7, 9}};
  for (int search = 0; search < kMinMaxSearchCount; ++search) {
    ExpectSearch(static_cast<MinMaxSearch>(search), nullptr);
    for (const auto& range : ranges) {
      for (bool bottomUp : {true, false}) {
        TestImage picture(23, 14, bottomUp);
        picture.Randomize(rng, range[0], range[1]);
        ExpectSearch(static_cast<MinMaxSearch>(search), &picture);
      }
    }
  }
}

MinMaxResults Search(MinMaxSearch search, TestImage& picture) {
  PixelRows rows = picture.rows();
  MinMaxResults r = Marked();
  RunMinMaxSearch(search, &rows, r);
  return r;
}

// The arguments follow the order of the fields in memory, maximum before minimum, so untouched
// markers read as rising numbers.
void ExpectGroup(const MinMaxGroup& g, int32_t maxX, int32_t maxY, int32_t max, int32_t minX, int32_t minY,
                 int32_t min) {
  EXPECT_EQ(g.maxX, maxX);
  EXPECT_EQ(g.maxY, maxY);
  EXPECT_EQ(g.max, max);
  EXPECT_EQ(g.minX, minX);
  EXPECT_EQ(g.minY, minY);
  EXPECT_EQ(g.min, min);
}

// A maximum starts at 0 and a minimum at 255, or 765 for the sum, and only a strictly better pixel
// replaces it. A picture without red thus has maximum 0 at (-1, -1) but minimum 0 at (0, 0). Grey
// 0xC8 is 200, sum 600, which beats both start values at the first pixel.
TEST(MinMax, ExtremesAtTheStartValuesKeepPositionMinusOne) {
  TestImage noRed(4, 3, true, 0xFF0080FFu), allRed(4, 3, true, 0x00FF1020u);
  TestImage white(4, 3, true, 0x00FFFFFFu), grey(4, 3, true, 0x00C8C8C8u);
  MinMaxResults r = Search(kFindAll, noRed);
  ExpectGroup(r.red, -1, -1, 0, 0, 0, 0);
  r = Search(kFindAll, allRed);
  ExpectGroup(r.red, 0, 0, 255, -1, -1, 255);
  r = Search(kFindSum, white);
  ExpectGroup(r.sum, 0, 0, 765, -1, -1, 765);
  r = Search(kFindAll, grey);
  ExpectGroup(r.sum, 0, 0, 600, 0, 0, 600);
}

// Rows count from the top, then columns from the left. The picture is stored bottom-up, so a
// search in memory order would meet (2, 7) before (5, 3) and give the wrong position.
TEST(MinMax, FirstPixelInScanOrderWins) {
  TestImage picture(8, 9, true, 0x00404040u);
  picture.at(2, 7) = 0x0040F040u;  // same green, lower row: loses
  picture.at(5, 3) = 0x0040F040u;
  picture.at(6, 3) = 0x0040F040u;  // same row, larger column: loses
  picture.at(7, 8) = 0x00401040u;
  picture.at(3, 8) = 0x00401040u;  // same row, smaller column: wins
  MinMaxResults r = Search(kFindGreen, picture);
  ExpectGroup(r.green, 5, 3, 0xF0, 3, 8, 0x10);
}

// The minimum search leaves the maximum fields at their markers, but the maximum search writes
// both halves. The second call therefore replaces the minimum of the first picture with 0x05 at
// (2, 0).
TEST(MinMax, MaxAfterMinOnAnotherPictureDescribesTheSecond) {
  TestImage first(3, 3, true, 0x00101010u), second(3, 3, true, 0x00808080u);
  second.at(1, 2) = 0x00F08080u;
  second.at(2, 0) = 0x00058080u;
  MinMaxResults r = Marked();
  PixelRows a = first.rows(), b = second.rows();
  RunMinMaxSearch(kFindMinRed, &a, r);
  ExpectGroup(r.red, 1000, 1001, 1002, 0, 0, 0x10);
  RunMinMaxSearch(kFindMaxRed, &b, r);
  ExpectGroup(r.red, 1, 2, 0xF0, 2, 0, 0x05);
}

// Without a picture the minimum fields get the start values, while the maximum of the same colour
// and the other colours keep their markers.
TEST(MinMax, FailedMinBlueWritesOnlyItsStartValues) {
  MinMaxResults r = Marked();
  RunMinMaxSearch(kFindMinBlue, nullptr, r);
  ExpectGroup(r.blue, 1012, 1013, 1014, -1, -1, 255);
  ExpectGroup(r.red, 1000, 1001, 1002, 1003, 1004, 1005);
  MinMaxResults all = Marked();
  RunMinMaxSearch(kFindMinAll, nullptr, all);
  ExpectGroup(all.sum, 1018, 1019, 1020, -1, -1, 765);
}

// The count is the first number past the last search.
TEST(MinMax, UnknownSearchChangesNothing) {
  MinMaxResults r = Marked(), before = Marked();
  RunMinMaxSearch(static_cast<MinMaxSearch>(kMinMaxSearchCount), nullptr, r);
  EXPECT_EQ(memcmp(&r, &before, sizeof r), 0);
}

}  // namespace
