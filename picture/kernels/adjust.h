// Colour adjustments: point operations through per-channel tables, inversion of a rectangle,
// and the level stretch of AutoLevel.
//
// Each table entry is the operation's double-precision formula evaluated once for that channel
// value, so mapping through the tables gives the same bytes as evaluating every pixel.
#pragma once
#include <stdint.h>

#include "../rows.h"

struct ChannelTables {
  uint8_t red[256];
  uint8_t green[256];
  uint8_t blue[256];
};

// Every kernel below that has variants runs the fastest one the processor supports, chosen once
// (cpu.h); the variants give the same bits. _C is the plain reference, _SSE2 and _AVX2 sit beside it.

// target pixel = (red[R], green[G], blue[B]) with fourth byte 0; target has the source's size.
void MapChannels(const PixelRows& source, const PixelRows& target, const ChannelTables& tables);
// The fast variants evaluate the tables as limited straight lines when FitLines finds lines that give
// every entry (all the adjustments' tables are such lines, except brightness steps that wrap), and
// look the channels up in word tables otherwise.
void MapChannels_C(const PixelRows& source, const PixelRows& target, const ChannelTables& tables);
void MapChannels_SSE2(const PixelRows& source, const PixelRows& target, const ChannelTables& tables);
void MapChannels_AVX2(const PixelRows& source, const PixelRows& target, const ChannelTables& tables);

// table[c] = min(max((slope * c + offset) >> shift, 0), 255) for the blue, green and red tables (index
// 0, 1, 2), with the one shift; every slope * c + offset fits 32 bits and every slope is
// 128 * high + low with 16-bit high and 0 <= low < 128, as 16-bit multiply-adds form it.
struct ChannelLines {
  int32_t slope[3], offset[3];
  int shift;
};
// Finds such lines for all three tables, exactly, if they exist; false if not. Searches the slopes on
// a grid of 2^-shift for a few shifts; costs about a hundred microseconds at worst, so the fast
// variants try it on pictures of kFitPixels pixels or more.
bool FitLines(const ChannelTables& tables, ChannelLines* lines);
enum { kFitPixels = 4096 };
// The two ways of the fast variants: the lines evaluated in vectors, and word tables (each entry
// already in its byte of the pixel) looked up one pixel at a time.
void MapLines_SSE2(const PixelRows& source, const PixelRows& target, const ChannelLines& lines);
void MapLines_AVX2(const PixelRows& source, const PixelRows& target, const ChannelLines& lines);
void MapWords(const PixelRows& source, const PixelRows& target, const ChannelTables& tables);

// trunc(clamp(a * c + b)), the same for every channel.
void CustomTables(double a, double b, ChannelTables* tables);
// trunc(clamp(127 + (c - 127) * (1 + x))) with x per channel.
void ContrastTables(double red, double green, double blue, ChannelTables* tables);
// clamp(trunc(c + x)) with x per channel.
void BrightnessAbsoluteTables(double red, double green, double blue, ChannelTables* tables);
// Low 8 bits of trunc(c * s + o), unclamped, with s and o fixed from x per channel.
void BrightnessLinearTables(double red, double green, double blue, ChannelTables* tables);

// Writes 255 - c into the target inside the rectangle clipped to the picture, fourth byte 0;
// no other target pixel is touched.
void InvertRect(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                int32_t height);
void InvertRect_C(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                  int32_t height);
void InvertRect_SSE2(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                     int32_t height);
void InvertRect_AVX2(const PixelRows& source, const PixelRows& target, int32_t left, int32_t top, int32_t width,
                     int32_t height);

// Measures the luminance histogram of source and fills the level stretch for every channel.
void AutoLevelTables(const PixelRows& source, ChannelTables* tables);
// Adds every pixel's luminance level trunc(0.813 G + 0.177 R + 0.01 B) (in that order, in double
// precision) to histogram. The fast variants evaluate the sum for two or four pixels at once, and
// count into four partial histograms so that runs of one level do not wait on one counter.
void LuminanceHistogram(const PixelRows& source, uint32_t histogram[256]);
void LuminanceHistogram_C(const PixelRows& source, uint32_t histogram[256]);
void LuminanceHistogram_SSE2(const PixelRows& source, uint32_t histogram[256]);
void LuminanceHistogram_AVX2(const PixelRows& source, uint32_t histogram[256]);
// The level stretch itself: the bounds found and the mapping they give.
struct LevelBounds {
  int32_t low, high;
};
LevelBounds FindLevelBounds(const uint32_t histogram[256]);
void LevelTable(LevelBounds bounds, uint8_t table[256]);
