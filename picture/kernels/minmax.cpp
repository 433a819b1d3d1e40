#include "minmax.h"

#include "cpu.h"

namespace {
// Quantities in group order, and the extremes of a search as bits: maximum 2q, minimum 2q + 1.
enum { kRed, kGreen, kBlue, kSum, kQuantities };
constexpr uint32_t Max(int q) { return 1u << (2 * q); }
constexpr uint32_t Min(int q) { return 1u << (2 * q + 1); }
constexpr uint32_t Both(int q) { return Max(q) | Min(q); }
constexpr uint32_t kAllMinima = Min(kRed) | Min(kGreen) | Min(kBlue) | Min(kSum);
constexpr uint32_t kEverything = Both(kRed) | Both(kGreen) | Both(kBlue) | Both(kSum);

constexpr uint32_t kCovers[kMinMaxSearchCount] = {
    kEverything,                                            // FindAll
    Both(kRed),      Both(kGreen),    Both(kBlue),    Both(kSum),     // FindRed ... FindSum
    Min(kRed),       Min(kGreen),     Min(kBlue),     Min(kSum),      // FindMinRed ... FindMinSum
    kAllMinima,                                             // FindMinAll
    Both(kRed),      Both(kGreen),    Both(kBlue),    Both(kSum),     // FindMaxRed ... FindMaxSum
    kEverything,                                            // FindMaxAll
};

struct Running {
  int32_t max[kQuantities], maxX[kQuantities], maxY[kQuantities];
  int32_t min[kQuantities], minX[kQuantities], minY[kQuantities];
};

void Start(Running& r) {
  for (int q = 0; q < kQuantities; ++q) {
    r.max[q] = 0;
    r.min[q] = q == kSum ? 765 : 255;
    r.maxX[q] = r.maxY[q] = r.minX[q] = r.minY[q] = -1;
  }
}

// Both tests are strict, so the first pixel in scan order wins among equal extremes.
template <uint32_t Covers>
inline void Visit(Running& r, int q, int32_t v, int32_t x, int32_t y) {
  if ((Covers & Max(q)) && v > r.max[q]) {
    r.max[q] = v;
    r.maxX[q] = x;
    r.maxY[q] = y;
  }
  if ((Covers & Min(q)) && v < r.min[q]) {
    r.min[q] = v;
    r.minX[q] = x;
    r.minY[q] = y;
  }
}

// One pass over the rows for every extreme the search covers; the mask is a constant, so each
// search gets a loop with only its own comparisons.
template <uint32_t Covers>
void Scan(const PixelRows& rows, Running& r) {
  for (int32_t y = 0; y < rows.height; ++y) {
    const uint32_t* row = rows.Row(y);
    for (int32_t x = 0; x < rows.width; ++x) {
      uint32_t pixel = row[x];
      int32_t red = static_cast<int32_t>(Red(pixel));
      int32_t green = static_cast<int32_t>(Green(pixel));
      int32_t blue = static_cast<int32_t>(Blue(pixel));
      Visit<Covers>(r, kRed, red, x, y);
      Visit<Covers>(r, kGreen, green, x, y);
      Visit<Covers>(r, kBlue, blue, x, y);
      Visit<Covers>(r, kSum, red + green + blue, x, y);
    }
  }
}

void ScanFor(uint32_t covers, const PixelRows& rows, Running& r) {
  switch (covers) {
    case kEverything: return Scan<kEverything>(rows, r);
    case Both(kRed): return Scan<Both(kRed)>(rows, r);
    case Both(kGreen): return Scan<Both(kGreen)>(rows, r);
    case Both(kBlue): return Scan<Both(kBlue)>(rows, r);
    case Both(kSum): return Scan<Both(kSum)>(rows, r);
    case Min(kRed): return Scan<Min(kRed)>(rows, r);
    case Min(kGreen): return Scan<Min(kGreen)>(rows, r);
    case Min(kBlue): return Scan<Min(kBlue)>(rows, r);
    case Min(kSum): return Scan<Min(kSum)>(rows, r);
    case kAllMinima: return Scan<kAllMinima>(rows, r);
  }
}

inline int32_t QuantityOf(uint32_t pixel, int q) {
  const int32_t red = static_cast<int32_t>(Red(pixel)), green = static_cast<int32_t>(Green(pixel)),
                blue = static_cast<int32_t>(Blue(pixel));
  return q == kRed ? red : q == kGreen ? green : q == kBlue ? blue : red + green + blue;
}

// The first column of the row where quantity q has value v.
int32_t FirstColumn(const uint32_t* row, int32_t width, int q, int32_t v) {
  for (int32_t x = 0; x < width; ++x)
    if (QuantityOf(row[x], q) == v) return x;
  return -1;  // not reached: v came from this row
}

// A row whose maximum exceeds the running one moves the maximum to that value, at the first pixel of
// the row holding it: the plain scan's last strict improvement in this row. Rows that do not exceed it
// change nothing. Minima alike.
void ScanByRows(uint32_t covers, const PixelRows& rows, Running& r, MinMaxRowFunction rowExtremes) {
  if (rows.width <= 0) return;
  for (int32_t y = 0; y < rows.height; ++y) {
    const uint32_t* row = rows.Row(y);
    RowExtremes e;
    rowExtremes(row, rows.width, &e);
    for (int q = 0; q < kQuantities; ++q) {
      if ((covers & Max(q)) && e.max[q] > r.max[q]) {
        r.max[q] = e.max[q];
        r.maxX[q] = FirstColumn(row, rows.width, q, e.max[q]);
        r.maxY[q] = y;
      }
      if ((covers & Min(q)) && e.min[q] < r.min[q]) {
        r.min[q] = e.min[q];
        r.minX[q] = FirstColumn(row, rows.width, q, e.min[q]);
        r.minY[q] = y;
      }
    }
  }
}

void Store(uint32_t covers, const Running& r, MinMaxResults& results) {
  MinMaxGroup* groups[kQuantities] = {&results.red, &results.green, &results.blue, &results.sum};
  for (int q = 0; q < kQuantities; ++q) {
    MinMaxGroup& g = *groups[q];
    if (covers & Max(q)) {
      g.maxX = r.maxX[q];
      g.maxY = r.maxY[q];
      g.max = r.max[q];
    }
    if (covers & Min(q)) {
      g.minX = r.minX[q];
      g.minY = r.minY[q];
      g.min = r.min[q];
    }
  }
}
}  // namespace

void RunMinMaxSearch_C(MinMaxSearch search, const PixelRows* rows, MinMaxResults& results) {
  if (search < 0 || search >= kMinMaxSearchCount) return;
  const uint32_t covers = kCovers[search];
  Running r;
  Start(r);
  if (rows) ScanFor(covers, *rows, r);
  Store(covers, r, results);
}

void RunMinMaxSearchByRows(MinMaxSearch search, const PixelRows* rows, MinMaxResults& results,
                           MinMaxRowFunction rowExtremes) {
  if (search < 0 || search >= kMinMaxSearchCount) return;
  const uint32_t covers = kCovers[search];
  Running r;
  Start(r);
  if (rows) ScanByRows(covers, *rows, r, rowExtremes);
  Store(covers, r, results);
}

void MinMaxRow_C(const uint32_t* row, int32_t width, RowExtremes* out) {
  RowExtremes e = {{0, 0, 0, 0}, {255, 255, 255, 1023}};
  for (int32_t x = 0; x < width; ++x)
    for (int q = 0; q < kQuantities; ++q) {
      const int32_t v = QuantityOf(row[x], q);
      if (v > e.max[q]) e.max[q] = v;
      if (v < e.min[q]) e.min[q] = v;
    }
  *out = e;
}

namespace {
// Below this width the per-row work of the row kernels outweighs what they save.
const int32_t kNarrowRow = 8;

MinMaxRowFunction ChooseRowKernel() {
  const CpuFeatures& f = KernelFeatures();
  if (f.avx2) return MinMaxRow_AVX2;
  if (f.sse2) return MinMaxRow_SSE2;
  return 0;
}
}  // namespace

void RunMinMaxSearch(MinMaxSearch search, const PixelRows* rows, MinMaxResults& results) {
  static const MinMaxRowFunction rowKernel = ChooseRowKernel();
  if (rowKernel && rows && rows->width >= kNarrowRow)
    RunMinMaxSearchByRows(search, rows, results, rowKernel);
  else
    RunMinMaxSearch_C(search, rows, results);
}
