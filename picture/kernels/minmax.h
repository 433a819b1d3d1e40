// Largest and smallest red, green, blue and channel sum (red + green + blue) of a picture, with the
// column and row of the first pixel in scan order (rows from the top, columns from the left) that
// holds each extreme.
#pragma once
#include <stdint.h>

#include "../rows.h"

// One quantity: the position and value of its maximum, then of its minimum. A position of -1 means
// that no pixel passed the start value.
struct MinMaxGroup {
  int32_t maxX, maxY, max;
  int32_t minX, minY, min;
};

// The 24 results in the order of the language properties: red, green, blue, sum.
struct MinMaxResults {
  MinMaxGroup red, green, blue, sum;
};
static_assert(sizeof(MinMaxResults) == 24 * sizeof(int32_t), "24 packed integers");

// The fifteen searches, in the order the class registers them. The FindMax searches cover the
// minimum of their group as well; only the FindMin searches are restricted to the minimum.
enum MinMaxSearch {
  kFindAll,
  kFindRed,
  kFindGreen,
  kFindBlue,
  kFindSum,
  kFindMinRed,
  kFindMinGreen,
  kFindMinBlue,
  kFindMinSum,
  kFindMinAll,
  kFindMaxRed,
  kFindMaxGreen,
  kFindMaxBlue,
  kFindMaxSum,
  kFindMaxAll,
  kMinMaxSearchCount
};

// Runs the search over rows and stores the results of the quantities it covers, leaving every other
// field of results as it was. With rows null (the picture could not be read) the covered fields get
// the start values: positions -1, maxima 0, channel minima 255, sum minimum 765. Runs the fastest
// variant below that the processor supports, chosen once.
void RunMinMaxSearch(MinMaxSearch search, const PixelRows* rows, MinMaxResults& results);

// The variants, all with identical results. _C is the plain reference: one scan, pixel by pixel.
// ByRows takes the extremes of each row from a row kernel and compares only those with the running
// values; a row that improves an extreme is searched again for the first pixel holding the new value,
// which is the pixel the plain scan would have recorded.
void RunMinMaxSearch_C(MinMaxSearch search, const PixelRows* rows, MinMaxResults& results);

// The largest and smallest red, green, blue and sum (in that order) of width pixels. A row of no
// pixels gives maxima 0, channel minima 255 and a sum minimum of 1023: values that never pass a
// running extreme.
struct RowExtremes {
  int32_t max[4], min[4];
};
typedef void (*MinMaxRowFunction)(const uint32_t* row, int32_t width, RowExtremes* out);
void MinMaxRow_C(const uint32_t* row, int32_t width, RowExtremes* out);
void MinMaxRow_SSE2(const uint32_t* row, int32_t width, RowExtremes* out);
void MinMaxRow_AVX2(const uint32_t* row, int32_t width, RowExtremes* out);

void RunMinMaxSearchByRows(MinMaxSearch search, const PixelRows* rows, MinMaxResults& results,
                           MinMaxRowFunction rowExtremes);
