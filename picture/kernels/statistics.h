// Colour counts, per-channel histograms and lookup tables, and channels combined from three pictures.
// The fourth byte of a pixel is ignored on reading and written as 0.
#pragma once
#include <stdint.h>

#include "../rows.h"

// Pixels whose low 24 bits equal color (a color with a non-zero top byte matches none).
int32_t CountColor(const PixelRows& in, uint32_t color);

// Adds 1 to red[v], green[v] and blue[v] for each pixel's red, green and blue value v (256 counters
// each, not cleared first); returns the number of pixels.
int32_t AddChannelHistograms(const PixelRows& in, uint32_t* red, uint32_t* green, uint32_t* blue);

// out = each channel through its 256-byte table. False (nothing written) if a table is null or the
// sizes differ.
bool TransformColors(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                     const uint8_t* blueTable, const PixelRows& out);

// out takes its red byte from red, its green byte from green and its blue byte from blue. False
// (nothing written) unless all four have the same size.
bool CombineChannels(const PixelRows& red, const PixelRows& green, const PixelRows& blue,
                     const PixelRows& out);
