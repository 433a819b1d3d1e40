/*
 * Rotates, mirrors, copies and resizes pictures by opening a source, creating a target of the
 * right size and running a pixel kernel between them. Free rotation takes a quarter turn first
 * where needed and covers the remaining angle with three shears, each reading the picture the last
 * one made. Scaling picks a cubic or a box kernel. Intermediate pictures are owned by ObjectRef
 * holders, so early returns release them too.
 */
#include "geometry.h"

#include <string.h>
#include <windows.h>

#include "../frame/holders.h"
#include "../frame/services.h"
#include "filter_class.h"
#include "kernels/geometry.h"
#include "pixels.h"

namespace {
// One shear from a picture into a new one of the given size; the picture is released once read.
typedef void (*ShearStep)(const ShearPlan&, const PixelRows&, const PixelRows&, uint32_t);
// The holder is passed by reference so that the input can be released before the result is
// returned, which keeps fewer large pictures alive at once. On failure the caller's holder still
// owns the input.
REALpicture Shear(ObjectRef& from, const ShearPlan& plan, int32_t width, int32_t height, ShearStep step,
                  uint32_t background) {
  OpenSource source(from.get());
  if (!source.ok()) return 0;
  NewTarget target(width, height);
  if (!target.ok()) return 0;
  step(plan, source.rows(), target.rows(), background);
  // The source must be closed before the reset, which may drop the last reference to the picture
  // whose pixels are open.
  source.close();
  from.reset();
  return target.finish();
}

// Rotates the base picture (whose reference this takes) by 0 < residual < 90 degrees in three shears.
REALpicture ShearRotate(REALpicture basePicture, double residual, uint32_t background) {
  ObjectRef base(basePicture);
  if (!base) return 0;
  ShearPlan plan;
  ObjectRef sheared;
  {
    // The first shear is written out because the plan needs the size of the opened source, and the
    // target size in turn comes from the plan.
    OpenSource source(base.get());
    if (!source.ok()) return 0;
    if (!PlanShearRotation(source.get().width, source.get().height, residual, &plan)) return 0;
    NewTarget target(plan.width1, plan.height1);
    if (!target.ok()) return 0;
    ShearFirst(plan, source.rows(), target.rows(), background);
    source.close();
    sheared.reset(target.finish());
  }
  base.reset();
  // Shear has already emptied this holder when it succeeds; when it fails, the reset replaces the
  // old picture with nil and the next line stops.
  sheared.reset(Shear(sheared, plan, plan.width2, plan.height2, ShearSecond, background));
  if (!sheared) return 0;
  return Shear(sheared, plan, plan.width3, plan.height3, ShearThird, background);
}

// The cubic enlargement, or nil when anything fails (the target is then discarded).
REALpicture CubicScale(REALpicture picture, int32_t width, int32_t height) {
  OpenSource source(picture);
  if (!source.ok()) return 0;
  NewTarget target(width, height);
  if (!target.ok()) return 0;
  if (!CubicEnlarge(source.rows(), target.rows())) return 0;
  source.close();
  return target.finish();
}

REALpicture BoxScalePicture(REALpicture picture, int32_t width, int32_t height) {
  OpenSource source(picture);
  if (!source.ok()) return 0;
  NewTarget target(width, height);
  if (!target.ok()) return 0;
  BoxScale(source.rows(), target.rows());
  source.close();
  return target.finish();
}

// True only for a picture stored as a device-independent bitmap in global memory with 32 bits per
// pixel.
bool Is32BitDib(REALpicture picture) {
  DescriptionLock lock(picture);
  const PictureDescription& d = lock.description();
  if (d.descriptionType != kDibDescription || !d.handle) return false;
  GlobalLockHolder memory(static_cast<HGLOBAL>(d.handle));
  if (!memory.address()) return false;
  uint16_t bitCount;
  // Offset 14 is the bit count in a BITMAPINFOHEADER, after three 4-byte fields and the 2-byte
  // plane count.
  memcpy(&bitCount, static_cast<const uint8_t*>(memory.address()) + 14, 2);
  return bitCount == 32;
}
}  // namespace

// The flag true swaps the target's width and height, as a quarter turn needs: 640 x 480 becomes
// 480 x 640. The half turn and the mirrors keep the size.
REALpicture Rotate90YVK(REALpicture picture) { return PictureFrom(picture, true, Rotate90Rows); }
REALpicture Rotate180YVK(REALpicture picture) { return PictureFrom(picture, false, Rotate180Rows); }
REALpicture Rotate270YVK(REALpicture picture) { return PictureFrom(picture, true, Rotate270Rows); }
REALpicture HMirrorYVK(REALpicture picture) { return PictureFrom(picture, false, HMirrorRows); }
REALpicture VMirrorYVK(REALpicture picture) { return PictureFrom(picture, false, VMirrorRows); }

REALpicture RotateYVK(REALpicture picture, double angle, uint32_t background) {
  if (!picture) return 0;
  double r;
  if (!NormaliseAngle(angle, &r)) return 0;
  // Exact multiples of 90 are handled first, without shearing, since the shear plan is meant for a
  // residual above 0.
  if (r == 0) return CloneTo32Bit(picture);
  if (r == 90) return Rotate90YVK(picture);
  if (r == 180) return Rotate180YVK(picture);
  if (r == 270) return Rotate270YVK(picture);
  // A quarter turn first leaves a residual strictly between 0 and 90 degrees.
  if (r > 270) return ShearRotate(Rotate270YVK(picture), r - 270, background);
  // For 200 degrees this makes a half turn and leaves 20 for the shears. A nil from the quarter or
  // half turn passes through as nil.
  if (r > 180) return ShearRotate(Rotate180YVK(picture), r - 180, background);
  if (r > 90) return ShearRotate(Rotate90YVK(picture), r - 90, background);
  // ShearRotate releases the reference it is given. The turned pictures above are new and can be
  // given away, but this one belongs to the caller, so a reference is added first.
  REALLockObject(picture);
  return ShearRotate(picture, r, background);
}

REALpicture CloneYVK(REALpicture picture) { return CloneTo32Bit(picture); }

REALpicture BitmapYVK(REALpicture picture) {
  if (!picture) return 0;
  if (!Is32BitDib(picture)) return CloneTo32Bit(picture);
  // The caller receives a reference of its own here, just as it does with a new copy.
  REALLockObject(picture);
  return picture;
}

REALpicture ScaleYVK(REALpicture picture, int32_t width, int32_t height, int32_t antiAlias) {
  if (!picture || width <= 0 || height <= 0) return 0;
  if (BooleanArgument(antiAlias)) {
    int32_t sourceWidth, sourceHeight;
    {
      // The inner block ends the description lock before CubicScale opens the same picture.
      DescriptionLock lock(picture);
      sourceWidth = lock.description().width;
      sourceHeight = lock.description().height;
    }
    // Cubic scaling needs both sides to grow: 100 x 100 to 200 x 100 goes to the box kernel. That
    // kernel also takes over when the cubic attempt returns nil.
    if (sourceWidth < width && sourceHeight < height) {
      REALpicture enlarged = CubicScale(picture, width, height);
      if (enlarged) return enlarged;
    }
  }
  return BoxScalePicture(picture, width, height);
}
