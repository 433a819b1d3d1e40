// Palettes of up to 256 host colours 0x00RRGGBB: ready-made tables and ramps, counting distinct colours,
// the depth of an indexed picture that holds a palette, and the size of the screen's system palette.
#pragma once
#include <stdint.h>

enum { kPaletteEntries = 256 };

// The two fixed 256-entry system palettes.
extern const uint32_t kWindowsPalette[kPaletteEntries];
extern const uint32_t kPalmPalette[kPaletteEntries];

// Entry i = i * step: 0x010101 grey, 0x10000 red, 0x100 green, 1 blue.
void RampPalette(uint32_t colours[kPaletteEntries], uint32_t step);
// The 216-colour cube: entry 215 - (36 r + 6 g + b) = (51 r, 51 g, 51 b), so entry 0 is white and 215
// black; entries 216 to 255 are black.
void WebPalette(uint32_t colours[kPaletteEntries]);

// Distinct colours among the first count entries: count minus the entries that recur later on. Only the
// table's 256 entries are ever read: a count above 256 counts all 256; a count below 2 is returned as is.
int32_t CountColors(const uint32_t colours[kPaletteEntries], int32_t count);

// Bits per pixel of an indexed picture for count colours: 1, 2, 4 or 8; 0 when the count is 0 or less
// or above 256 (no picture).
int32_t PaletteDepth(int32_t count);

// Entries asked of the system palette on a screen of planes x bitsPixel: 2 to the power of the product
// taken modulo 32, so a 32-bit screen asks for 1. Only palette screens (8 bits or fewer) keep a system
// palette, so the count is capped at 256: deeper screens would otherwise ask for up to 2^31 entries.
uint32_t SystemPaletteEntries(int32_t planes, int32_t bitsPixel);

// Colours from system palette entries (4 bytes each: red, green, blue, flags); at most 256 are stored.
// Returns the number stored.
uint32_t ColoursFromPaletteEntries(const uint8_t* entries, uint32_t count, uint32_t colours[kPaletteEntries]);
