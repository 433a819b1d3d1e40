/*
 * Adjusts colours by turning the arguments into three 256-entry tables, one per channel, and
 * mapping each pixel through them into a new picture. The single-value forms pass their value
 * three times to the per-channel forms, so both share one path. Inversion needs no tables, and
 * automatic levels derive theirs from the picture itself.
 */
#include "adjust.h"

#include "kernels/adjust.h"
#include "pixels.h"

namespace {
// Maps every pixel of the picture through the tables into a new picture of the same size.
REALpicture Mapped(REALpicture picture, const ChannelTables& tables) {
  return PictureFrom(picture, false, [&tables](const PixelRows& source, const PixelRows& target) {
    MapChannels(source, target, tables);
  });
}
}  // namespace

REALpicture ChangeCustomYVK(REALpicture picture, double a, double b) {
  ChannelTables tables;
  // Each entry is a * c + b, cut to 0 .. 255 and truncated: with a = 2 and b = 10, level 100
  // becomes 210 and level 200 becomes 255.
  CustomTables(a, b, &tables);
  return Mapped(picture, tables);
}

REALpicture ChangeContrastYVK(REALpicture picture, double x) { return ChangeContrastChannelsYVK(picture, x, x, x); }

REALpicture ChangeContrastChannelsYVK(REALpicture picture, double xr, double xg, double xb) {
  ChannelTables tables;
  ContrastTables(xr, xg, xb, &tables);
  return Mapped(picture, tables);
}

REALpicture ChangeBrightnessAbsoluteYVK(REALpicture picture, double x) {
  return ChangeBrightnessAbsoluteChannelsYVK(picture, x, x, x);
}

REALpicture ChangeBrightnessAbsoluteChannelsYVK(REALpicture picture, double r, double g, double b) {
  ChannelTables tables;
  BrightnessAbsoluteTables(r, g, b, &tables);
  return Mapped(picture, tables);
}

REALpicture ChangeBrightnessLinearYVK(REALpicture picture, double x) {
  return ChangeBrightnessLinearChannelsYVK(picture, x, x, x);
}

REALpicture ChangeBrightnessLinearChannelsYVK(REALpicture picture, double r, double g, double b) {
  ChannelTables tables;
  // A positive value compresses the range instead of clipping it: 51 gives slope 0.8 and offset
  // 51, so 0 becomes 51, 100 becomes 131 and 255 stays.
  BrightnessLinearTables(r, g, b, &tables);
  return Mapped(picture, tables);
}

REALpicture InvertYVK(REALpicture picture, int32_t left, int32_t top, int32_t width, int32_t height) {
  // The kernel clips the rectangle to the picture: left -10 with width 30 inverts columns 0 to 19.
  // It writes no pixel outside the rectangle.
  return PictureFrom(picture, false, [=](const PixelRows& source, const PixelRows& target) {
    InvertRect(source, target, left, top, width, height);
  });
}

REALpicture AutoLevelYVK(REALpicture picture) {
  return PictureFrom(picture, false, [](const PixelRows& source, const PixelRows& target) {
    ChannelTables tables;
    // The tables depend on the source pixels, so they are built here, where the rows are open.
    // Bounds of 50 and 152 give a factor of 2.5, so level 100 becomes 125 in all three channels.
    AutoLevelTables(source, &tables);
    MapChannels(source, target, tables);
  });
}
