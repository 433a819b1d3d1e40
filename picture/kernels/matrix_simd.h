// Steps shared by the SSE2 and AVX2 matrix filters. Internal linkage only: the file is compiled once for
// SSE2 and once for AVX2, and the two copies must never merge.
//
// How the fast path works and why it gives the plain kernel's bits:
// - It runs when every non-empty cell fits 16 bits and sum(|cell|) * 255 + |displacement| fits an int32.
//   Then every partial sum, in any order, and the offset sum fit 32 bits, so the integer sums are exact.
//   Other matrices go to the plain kernel.
// - The picture is done in bands of rows, each band in column strips. Each source row of a strip is
//   split once into three rows of 16-bit channel values (a ring of the five rows the current output row
//   reads, on the stack).
// - pmaddwd multiplies neighbouring 16-bit values by a pair of weights and adds them: loaded at offset
//   k it forms taps (0, 1) of the outputs k, k + 2, ...; at k + 2 taps (2, 3); at k + 4 tap 4 with a
//   zero weight beside it. Loads one value further on give the odd outputs.
// - A matrix whose cells are a_j * b_i for integer columns a and rows b (a box, a binomial blur) is done
//   in two passes: column sums sum(a_j * row j) in 16 bits, where sum(|a_j|) * 255 fits, then one row
//   of taps b over them. The result is the same integer sum, grouped differently.
// - The scale step is the plain one per pixel: the offset sum (exact in a double) times the factor,
//   min(255.0, v) (minpd answers its second operand, v, when v is NaN), truncation, then the saturating
//   packs (int32 to int16 to uint8). Truncation gives the integer indefinite value INT32_MIN for NaN and
//   for values below the int32 range, which the packs take to 0, as the plain kernel's saturating
//   truncation and clamp do; all other values truncate exactly. Unscaled sums go to the packs directly.
#pragma once
#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "matrix.h"

namespace {

// Output pixels per strip; a ring row also holds the two source columns on each side and room for the
// last vector's reach past the strip (read, multiplied only into outputs that are never stored).
const int32_t kMatrixStrip = 256;
const int32_t kMatrixRingRow = kMatrixStrip + 32;
const int64_t kMatrixBand = 64;  // output rows

struct MatrixPlan {
  // Rows of taps across: pairs of weights as pmaddwd takes them (low half first), eight copies so that
  // either vector width loads them: taps (0, 1), (2, 3) and (4, none). Entry a belongs to matrix row
  // rows[a]; only rows with a non-zero weight are listed. A separable plan has one row, its factor b.
  int32_t weights[5][3][8];
  int32_t rows[5];
  int32_t rowCount;
  // Separable plans (every cell (i, j) is a_j * b_i): a_j for the rows columnRows[] with a_j != 0,
  // sixteen 16-bit copies each.
  bool separable;
  int16_t columnWeights[5][16];
  int32_t columnRows[5];
  int32_t columnCount;
  int32_t displacement;
  double scale;
  bool scaled;
};

inline int32_t MatrixWeight(int32_t cell) { return cell >= 255 ? 0 : cell; }

inline int32_t WeightPair(int32_t low, int32_t high) {
  return static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFF) | (static_cast<uint32_t>(high) << 16));
}

inline void SetTapRow(const int32_t w[5], int32_t weights[3][8]) {
  const int32_t taps[6] = {w[0], w[1], w[2], w[3], w[4], 0};
  for (int k = 0; k < 3; ++k)
    for (int n = 0; n < 8; ++n) weights[k][n] = WeightPair(taps[2 * k], taps[2 * k + 1]);
}

inline int64_t MatrixAbs(int64_t v) { return v < 0 ? -v : v; }

// Integers a and b with w[j][i] = a[j] * b[i] for all cells, if there are any and some cell is not zero.
// b is the first non-zero row divided by the greatest common divisor of its entries; every other row
// must then be a whole multiple of it.
inline bool FactorMatrix(const int32_t w[5][5], int32_t a[5], int32_t b[5]) {
  int first = 0;
  while (first < 5 && !(w[first][0] | w[first][1] | w[first][2] | w[first][3] | w[first][4])) ++first;
  if (first == 5) return false;
  int64_t g = 0;
  for (int i = 0; i < 5; ++i)
    for (int64_t x = MatrixAbs(w[first][i]); x != 0;) {
      const int64_t r = g % x;
      g = x;
      x = r;
    }
  int lead = 0;
  for (int i = 0; i < 5; ++i) {
    b[i] = static_cast<int32_t>(w[first][i] / g);
    if (b[i] != 0 && b[lead] == 0) lead = i;
  }
  for (int j = 0; j < 5; ++j) {
    if (w[j][lead] % b[lead] != 0) return false;
    a[j] = w[j][lead] / b[lead];
    for (int i = 0; i < 5; ++i)
      if (static_cast<int64_t>(a[j]) * b[i] != w[j][i]) return false;
  }
  return true;
}

// False when the matrix needs the plain kernel's 64-bit sums.
inline bool PlanMatrix(const MatrixSettings& s, MatrixPlan* plan) {
  int32_t w[5][5];
  int64_t bound = MatrixAbs(s.displacement);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      w[j][i] = MatrixWeight(s.cells[j * 5 + i]);
      if (w[j][i] < -32768) return false;  // a non-empty cell is below 255, so only the low side can miss
      bound += MatrixAbs(w[j][i]) * 255;
    }
  if (bound > INT32_MAX) return false;
  plan->rowCount = 0;
  for (int j = 0; j < 5; ++j)
    if (w[j][0] | w[j][1] | w[j][2] | w[j][3] | w[j][4]) {
      SetTapRow(w[j], plan->weights[plan->rowCount]);
      plan->rows[plan->rowCount++] = j;
    }
  // Two passes beat one when several rows are used; the column sums must fit 16 bits. Each product
  // a_j * b_i is a cell, so the bound above covers the second pass's sums too.
  int32_t a[5], b[5];
  plan->separable = false;
  if (plan->rowCount > 1 && FactorMatrix(w, a, b)) {
    int64_t columnBound = 0;
    for (int j = 0; j < 5; ++j) columnBound += MatrixAbs(a[j]) * 255;
    if (columnBound <= 32767) {
      plan->separable = true;
      plan->columnCount = 0;
      for (int j = 0; j < 5; ++j) {
        if (a[j] == 0) continue;
        for (int n = 0; n < 16; ++n) plan->columnWeights[plan->columnCount][n] = static_cast<int16_t>(a[j]);
        plan->columnRows[plan->columnCount++] = j;
      }
      SetTapRow(b, plan->weights[0]);
      plan->rowCount = 1;
    }
  }
  plan->displacement = s.displacement;
  plan->scale = s.scaleFactor;
  plan->scaled = s.scaleFactor != 1.0;
  return true;
}

inline uint32_t* MatrixRowOf(const PixelRows& rows, int64_t y) {
  return reinterpret_cast<uint32_t*>(rows.top - static_cast<ptrdiff_t>(y) * rows.rowBytes);
}

// The 16-bit rows one output row reads, per channel: ring rows of the active matrix rows, or for a
// separable plan the row of column sums.
struct MatrixRows {
  const int16_t* channel[3][5];
};

// Runs Ops over the area in strips. Ops::Split(in, n, out[3], channels) writes the selected channels of
// n pixels as 16-bit values; Ops::Columns(rows, plan, n, out) the column sums of one channel over n
// pixels; Ops::Row(rows, plan, channels, count, out) writes count output pixels.
template <class Ops>
void MatrixFilterWith(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                      unsigned channels) {
  MatrixPlan plan;
  if (!PlanMatrix(settings, &plan)) {
    MatrixFilter_C(source, target, settings, channels);
    return;
  }
  const MatrixArea area = MatrixFilterArea(settings, target.width, target.height);
  if (area.x0 >= area.x1 || area.y0 >= area.y1) return;
  int16_t ring[5][3][kMatrixRingRow];
  int16_t sums[3][kMatrixRingRow];
  // Vectors reaching past a strip read defined values.
  memset(ring, 0, sizeof ring);
  memset(sums, 0, sizeof sums);
  // Bands of rows, each done strip by strip: a band's rows stay in the caches and address translations
  // from one strip to the next.
  for (int64_t band = area.y0; band < area.y1; band += kMatrixBand) {
    const int64_t end = area.y1 - band < kMatrixBand ? area.y1 : band + kMatrixBand;
    for (int64_t sx = area.x0; sx < area.x1; sx += kMatrixStrip) {
      const int32_t count = static_cast<int32_t>(area.x1 - sx < kMatrixStrip ? area.x1 - sx : kMatrixStrip);
      for (int64_t r = band - 2; r < band + 2; ++r) {
        int16_t(*slot)[kMatrixRingRow] = ring[r % 5];
        int16_t* out[3] = {slot[0], slot[1], slot[2]};
        Ops::Split(MatrixRowOf(source, r) + sx - 2, count + 4, out, channels);
      }
      for (int64_t y = band; y < end; ++y) {
        int16_t(*slot)[kMatrixRingRow] = ring[(y + 2) % 5];
        int16_t* out[3] = {slot[0], slot[1], slot[2]};
        Ops::Split(MatrixRowOf(source, y + 2) + sx - 2, count + 4, out, channels);
        // The strip moves to another page every row, where the hardware does not fetch ahead by itself.
        if (y + 3 < end + 2) {
          const char* next = reinterpret_cast<const char*>(MatrixRowOf(source, y + 3) + sx - 2);
          for (int32_t b = 0; b < (count + 4) * 4; b += 64) _mm_prefetch(next + b, _MM_HINT_T0);
        }
        MatrixRows rows;
        if (plan.separable) {
          for (int c = 0; c < 3; ++c) {
            if (!(channels & (1u << c))) continue;
            const int16_t* column[5];
            for (int a = 0; a < plan.columnCount; ++a) column[a] = ring[(y - 2 + plan.columnRows[a]) % 5][c];
            Ops::Columns(column, plan, count + 4, sums[c]);
            rows.channel[c][0] = sums[c];
          }
        } else {
          for (int a = 0; a < plan.rowCount; ++a)
            for (int c = 0; c < 3; ++c) rows.channel[c][a] = ring[(y - 2 + plan.rows[a]) % 5][c];
        }
        Ops::Row(rows, plan, channels, count, MatrixRowOf(target, y) + sx);
      }
    }
  }
}

// The tail of a split: one pixel at a time.
inline void SplitPixels(const uint32_t* in, int32_t from, int32_t n, int16_t* out[3], unsigned channels) {
  for (int c = 0; c < 3; ++c) {
    if (!(channels & (1u << c))) continue;
    for (int32_t i = from; i < n; ++i) out[c][i] = static_cast<int16_t>((in[i] >> (8 * c)) & 0xFF);
  }
}

}  // namespace
