#include "adjust.h"

#include "kernels/adjust.h"
#include "pixels.h"

namespace {
// Maps every pixel of the picture through the tables into a new picture of the same size.
REALpicture Mapped(REALpicture picture, const ChannelTables& tables) {
  if (!picture) return 0;
  OpenSource source(picture);
  if (!source.ok()) return 0;
  NewTarget target(source.get().width, source.get().height);
  if (!target.ok()) return 0;
  MapChannels(source.rows(), target.rows(), tables);
  source.close();
  return target.finish();
}
}  // namespace

REALpicture ChangeCustomYVK(REALpicture picture, double a, double b) {
  ChannelTables tables;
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
  BrightnessLinearTables(r, g, b, &tables);
  return Mapped(picture, tables);
}

REALpicture InvertYVK(REALpicture picture, int32_t left, int32_t top, int32_t width, int32_t height) {
  if (!picture) return 0;
  OpenSource source(picture);
  if (!source.ok()) return 0;
  NewTarget target(source.get().width, source.get().height);
  if (!target.ok()) return 0;
  InvertRect(source.rows(), target.rows(), left, top, width, height);
  source.close();
  return target.finish();
}

REALpicture AutoLevelYVK(REALpicture picture) {
  if (!picture) return 0;
  OpenSource source(picture);
  if (!source.ok()) return 0;
  NewTarget target(source.get().width, source.get().height);
  if (!target.ok()) return 0;
  ChannelTables tables;
  AutoLevelTables(source.rows(), &tables);
  MapChannels(source.rows(), target.rows(), tables);
  source.close();
  return target.finish();
}
