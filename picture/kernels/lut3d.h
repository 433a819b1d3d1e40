// Three-dimensional colour lookup: a lattice of 18 x 18 x 18 points over red, green and blue, each
// holding an output colour as three doubles; colours between points by tetrahedral interpolation.
//
// Lattice point i of an axis stands for the input value 17 * i; points 0 to 15 cover 0 to 255, so
// entries with an index of 16 or 17 are stored but never read. Entry (r, g, b, x) is element
// ((r * 18 + g) * 18 + b) * 3 + x, x the output component (0 red, 1 green, 2 blue).
// Rounding: doubles throughout, each result 0 below 0.0, 255 above 255.0, else truncated toward zero.
#pragma once
#include <stdint.h>

#include "../rows.h"
#include "support.h"

enum { kLutPoints = 18, kLutEntries = kLutPoints * kLutPoints * kLutPoints * 3, kLutLastUsedPoint = 15 };

inline int LutEntry(int r, int g, int b, int x) { return ((r * kLutPoints + g) * kLutPoints + b) * 3 + x; }

// Maps the pixels of rect from source through table into target (fourth byte 0); pixels outside rect
// are not written. rect lies inside both pictures, which have the same size. Runs the fastest variant
// the processor supports.
void Lut3DRows(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
               const PixelRows& target);

// The variants, all with identical results; _C is the plain reference.
void Lut3DRows_C(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                 const PixelRows& target);
void Lut3DRows_SSE2(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                    const PixelRows& target);
void Lut3DRows_AVX2(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                    const PixelRows& target);
void Lut3DRows_AVX512(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                      const PixelRows& target);

// For the vector variants: every tetrahedron weight there is. With the fractions i / 17.0 of an input
// byte's remainder i = byte mod 17, and a >= b >= c the three remainders in falling order, a pixel's
// weights are 1 - a / 17.0, a / 17.0 - b / 17.0, b / 17.0 - c / 17.0 and c / 17.0, each computed as the
// plain kernel computes it (the tetrahedron of the table of cases always lists the axes in falling
// order of their fractions; where fractions tie, the values are the same whichever axis comes first).
enum { kLutRemainders = 17 };
struct LutWeightTable {
  alignas(16) double lead[kLutRemainders * kLutRemainders][2];   // [a * 17 + b]: the first two weights
  alignas(16) double trail[kLutRemainders * kLutRemainders][2];  // [b * 17 + c]: the last two weights
};
extern const LutWeightTable kLutWeights;
// The same weight pairs for the AVX2 and AVX-512 variants: entry [x][y] holds the lead pair 1 - x / 17.0,
// x / 17.0 - y / 17.0 (read as [a][b]) and the trail pair x / 17.0 - y / 17.0, y / 17.0 (read as [b][c]).
// With rows of 32 entries of 32 bytes an entry lies x << 10 | y << 5 bytes in, found by shifts alone;
// entries with y > 16 are never read.
enum { kLutPairColumns = 32 };
struct LutPairWeights {
  LutPairWeights();  // fills the table in place
  alignas(64) double entry[kLutRemainders][kLutPairColumns][2][2];
};
extern const LutPairWeights kLutPairWeights;
