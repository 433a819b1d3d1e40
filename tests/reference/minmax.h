// Plain transcription of the minimum and maximum search: for each covered quantity in turn, a scan in
// row order with strict comparisons against the start values.
#pragma once
#include <stdint.h>

#include "picture/rows.h"

namespace data_reference {

// Quantity 0 red, 1 green, 2 blue, 3 sum. Fields as the properties: max position, max, min position, min.
struct Extremes {
  int32_t maxX, maxY, max, minX, minY, min;
};

inline int32_t Quantity(uint32_t pixel, int quantity) {
  int32_t r = Red(pixel), g = Green(pixel), b = Blue(pixel);
  return quantity == 0 ? r : quantity == 1 ? g : quantity == 2 ? b : r + g + b;
}

// rows null: the start values.
inline Extremes Search(const PixelRows* rows, int quantity) {
  Extremes e = {-1, -1, 0, -1, -1, quantity == 3 ? 765 : 255};
  if (!rows) return e;
  for (int32_t y = 0; y < rows->height; ++y)
    for (int32_t x = 0; x < rows->width; ++x) {
      int32_t v = Quantity(rows->At(x, y), quantity);
      if (v > e.max) {
        e.max = v;
        e.maxX = x;
        e.maxY = y;
      }
      if (v < e.min) {
        e.min = v;
        e.minX = x;
        e.minY = y;
      }
    }
  return e;
}

// What each of the fifteen searches (in registration order) covers: the quantities, and whether only
// their minimum.
struct Coverage {
  bool quantity[4];
  bool minimumOnly;
};

inline Coverage Covers(int search) {
  static const Coverage kTable[15] = {
      {{1, 1, 1, 1}, false},  // FindAll
      {{1, 0, 0, 0}, false},  // FindRed
      {{0, 1, 0, 0}, false},  // FindGreen
      {{0, 0, 1, 0}, false},  // FindBlue
      {{0, 0, 0, 1}, false},  // FindSum
      {{1, 0, 0, 0}, true},   // FindMinRed
      {{0, 1, 0, 0}, true},   // FindMinGreen
      {{0, 0, 1, 0}, true},   // FindMinBlue
      {{0, 0, 0, 1}, true},   // FindMinSum
      {{1, 1, 1, 1}, true},   // FindMinAll
      {{1, 0, 0, 0}, false},  // FindMaxRed
      {{0, 1, 0, 0}, false},  // FindMaxGreen
      {{0, 0, 1, 0}, false},  // FindMaxBlue
      {{0, 0, 0, 1}, false},  // FindMaxSum
      {{1, 1, 1, 1}, false},  // FindMaxAll
  };
  return kTable[search];
}

// Applies search number `search` to 24 fields laid out as the properties (red, green, blue, sum groups).
inline void ApplySearch(int search, const PixelRows* rows, int32_t fields[24]) {
  Coverage c = Covers(search);
  for (int q = 0; q < 4; ++q) {
    if (!c.quantity[q]) continue;
    Extremes e = Search(rows, q);
    int32_t* g = fields + 6 * q;
    if (!c.minimumOnly) {
      g[0] = e.maxX;
      g[1] = e.maxY;
      g[2] = e.max;
    }
    g[3] = e.minX;
    g[4] = e.minY;
    g[5] = e.min;
  }
}

}  // namespace data_reference
