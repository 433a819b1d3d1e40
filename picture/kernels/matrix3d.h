// Colour matrix: each output channel is a weighted sum of the three input channels, with offsets
// added to the inputs before the mix and to the outputs after it.
//
// The grid is 5 x 5 doubles, row-major: cell (x, y) is element y * 5 + x. Channels count red 0,
// green 1, blue 2. Cell (x, y) for x, y < 3 weights input x in output y; (3, c) is the input offset
// of channel c; (c, 3) the output offset of channel c; the rest takes no part.
// Rounding: doubles throughout, each result 0 below 0.0, 255 above 255.0, else truncated toward zero.
#pragma once
#include <stdint.h>

#include "../rows.h"
#include "support.h"

enum { kColourMatrixCells = 25 };

inline int ColourMatrixCell(int x, int y) { return y * 5 + x; }

// Recolours the pixels of rect from source into target (fourth byte 0); pixels outside rect are not
// written. rect lies inside both pictures, which have the same size. Runs the fastest variant the
// processor supports.
void ColourMatrixRows(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                      const PixelRows& target);

// The variants, all with identical results; _C is the plain reference. The vector variants compute the
// same doubles in the same order for several pixels at once.
void ColourMatrixRows_C(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                        const PixelRows& target);
void ColourMatrixRows_SSE2(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                           const PixelRows& target);
void ColourMatrixRows_AVX2(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                           const PixelRows& target);

// The fifteen cells a run uses, copied out of the grid once.
struct ColourMix {
  double weight[3][3];  // weight[out][in]
  double inOffset[3];
  double outOffset[3];
  bool offsets;  // some offset is not 0.0; adding 0.0 changes no result, so without offsets none is added
};
ColourMix ColourMixOf(const double cells[kColourMatrixCells]);
