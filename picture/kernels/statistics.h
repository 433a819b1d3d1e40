// Colour counts, per-channel histograms and lookup tables, and channels combined from three pictures.
// The fourth byte of a pixel is ignored on reading and written as 0.
#pragma once
#include <stdint.h>

#include "../rows.h"

// Pixels whose low 24 bits equal color (a color with a non-zero top byte matches none). Runs the
// fastest variant below that the processor supports, chosen once; all give the same count, and _C is
// the plain reference.
int32_t CountColor(const PixelRows& in, uint32_t color);
int32_t CountColor_C(const PixelRows& in, uint32_t color);
int32_t CountColor_SSE2(const PixelRows& in, uint32_t color);
int32_t CountColor_AVX2(const PixelRows& in, uint32_t color);

// Adds 1 to red[v], green[v] and blue[v] for each pixel's red, green and blue value v (256 counters
// each, not cleared first); returns the number of pixels.
int32_t AddChannelHistograms(const PixelRows& in, uint32_t* red, uint32_t* green, uint32_t* blue);

// out = each channel through its 256-byte table. False (nothing written) if a table is null or the
// sizes differ.
bool TransformColors(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                     const uint8_t* blueTable, const PixelRows& out);
// The plain reference, and a variant that first widens the tables into three tables of whole pixel
// words on the stack (3 KiB), so that each pixel is three loads joined by or. TransformColors runs the
// wide one unless the plain kernels are forced; both give the same pixels.
bool TransformColors_C(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                       const uint8_t* blueTable, const PixelRows& out);
bool TransformColors_Wide(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                          const uint8_t* blueTable, const PixelRows& out);

// out takes its red byte from red, its green byte from green and its blue byte from blue. False
// (nothing written) unless all four have the same size.
bool CombineChannels(const PixelRows& red, const PixelRows& green, const PixelRows& blue,
                     const PixelRows& out);
