#include "blend.h"

#include "filter_class.h"
#include "kernels/blend.h"
#include "pixels.h"

namespace {
bool SameSize(const PixelSource& a, const PixelSource& b) { return a.width == b.width && a.height == b.height; }
}  // namespace

REALpicture BlendPicturesYVK(REALpicture source, double sourcePercent, REALpicture dest, double destPercent) {
  if (!source || !dest) return 0;
  OpenSource s(source);
  if (!s.ok()) return 0;
  OpenSource d(dest);
  if (!d.ok() || !SameSize(s.get(), d.get())) return 0;
  NewTarget target(s.get().width, s.get().height);
  if (!target.ok()) return 0;
  BlendRows(s.rows(), BlendWeight(sourcePercent), d.rows(), BlendWeight(destPercent), target.rows());
  return target.finish();
}

REALpicture BlendPicturesWithMaskYVK(REALpicture source, REALpicture dest, REALpicture mask) {
  if (!source || !dest || !mask) return 0;
  OpenSource s(source);
  if (!s.ok()) return 0;
  OpenSource d(dest);
  if (!d.ok()) return 0;
  OpenSource m(mask);
  if (!m.ok() || !SameSize(s.get(), d.get()) || !SameSize(s.get(), m.get())) return 0;
  NewTarget target(s.get().width, s.get().height);
  if (!target.ok()) return 0;
  BlendWithMaskRows(s.rows(), d.rows(), m.rows(), target.rows());
  return target.finish();
}

REALpicture TintPictureYVK(REALpicture source, uint32_t greyBase, uint32_t sepiaBase) {
  const TintFactors factors = MakeTintFactors(greyBase, sepiaBase);
  OpenSource s(source);
  if (!s.ok()) return 0;
  NewTarget target(s.get().width, s.get().height);
  if (!target.ok()) return 0;
  TintRows(s.rows(), factors, target.rows());
  return target.finish();
}

REALpicture EmbeddedMaskYVK(REALpicture picture, int32_t swap) {
  OpenSource s(picture);
  if (!s.ok()) return 0;
  NewTarget target(s.get().width, s.get().height);
  if (!target.ok()) return 0;
  ExtractMaskRows(s.rows(), BooleanArgument(swap), target.rows());
  return target.finish();
}

// The bytes go into the opened picture's own pixel memory, so only a 32-bit picture, which opens without
// conversion, keeps the mask. A mask smaller than the picture is stored where the two overlap.
void SetEmbeddedMaskYVK(REALpicture picture, int32_t swap, REALpicture mask) {
  if (!mask) return;
  OpenSource p(picture);
  if (!p.ok()) return;
  OpenSource m(mask);
  if (!m.ok()) return;
  StoreMaskRows(p.rows(), m.rows(), BooleanArgument(swap));
  // The mask closes before the picture (holders close in reverse order).
}
