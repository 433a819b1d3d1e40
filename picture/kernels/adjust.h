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

// target pixel = (red[R], green[G], blue[B]) with fourth byte 0; target has the source's size.
void MapChannels(const PixelRows& source, const PixelRows& target, const ChannelTables& tables);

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

// Measures the luminance histogram of source and fills the level stretch for every channel.
void AutoLevelTables(const PixelRows& source, ChannelTables* tables);
// The level stretch itself: the bounds found and the mapping they give.
struct LevelBounds {
  int32_t low, high;
};
LevelBounds FindLevelBounds(const uint32_t histogram[256]);
void LevelTable(LevelBounds bounds, uint8_t table[256]);
