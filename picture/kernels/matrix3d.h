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
// written. rect lies inside both pictures, which have the same size.
void ColourMatrixRows(const PixelRows& source, const double cells[kColourMatrixCells], const PixelRect& rect,
                      const PixelRows& target);
