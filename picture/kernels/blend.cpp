/*
 * Combines pictures pixel by pixel and moves masks between grey pictures and the fourth byte of
 * pixels. BlendRows and TintRows pick a processor variant on their first call and pass every later
 * call to it, while the mask functions have a single plain version. BlendWeight and
 * MakeTintFactors prepare the numbers those two take. Except in StoreMaskRows, the loops run over
 * the size of out and do not check the other pictures against it.
 */
#include "blend.h"

#include "cpu.h"
#include "support.h"

// 0.5 gives 512, and -0.3 gives -307 because -307.2 is cut toward zero.
int32_t BlendWeight(double percent) { return TruncSaturated(percent * 1024.0); }

void BlendRows_C(const PixelRows& source, int32_t sourceWeight, const PixelRows& dest, int32_t destWeight,
                 const PixelRows& out) {
  // Signed 64-bit weights keep negative products negative and leave room for 255 times any 32-bit
  // weight, twice over.
  const int64_t ws = sourceWeight, wd = destWeight;
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* s = source.Row(y);
    const uint32_t* d = dest.Row(y);
    uint32_t* o = out.Row(y);
    for (int32_t x = 0; x < out.width; ++x) {
      const uint32_t sp = s[x], dp = d[x];
      // Channels 200 and 100 with weights 512 and 512 give 150; with weights 2048 and 0 they give
      // 400, which is limited to 255.
      const uint32_t r = Clamp255((Red(sp) * ws + Red(dp) * wd) / 1024);
      const uint32_t g = Clamp255((Green(sp) * ws + Green(dp) * wd) / 1024);
      const uint32_t b = Clamp255((Blue(sp) * ws + Blue(dp) * wd) / 1024);
      o[x] = Pixel(r, g, b);
    }
  }
}

void BlendWithMaskRows(const PixelRows& source, const PixelRows& dest, const PixelRows& mask,
                       const PixelRows& out) {
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* s = source.Row(y);
    const uint32_t* d = dest.Row(y);
    const uint32_t* m = mask.Row(y);
    uint32_t* o = out.Row(y);
    for (int32_t x = 0; x < out.width; ++x) {
      const uint32_t sp = s[x], dp = d[x], mp = m[x];
      // A black mask pixel keeps the source and a white one takes dest. Mask (255, 0, 0) gives f =
      // 85 and keep = 170, so channels 90 and 30 mix to (15300 + 2550) / 255 = 70.
      const uint32_t f = (Red(mp) + Green(mp) + Blue(mp)) / 3;
      const uint32_t keep = 255 - f;
      // Both weights are at most 255 and sum to 255, so no result exceeds 255.
      const uint32_t r = (Red(sp) * keep + Red(dp) * f) / 255;
      const uint32_t g = (Green(sp) * keep + Green(dp) * f) / 255;
      const uint32_t b = (Blue(sp) * keep + Blue(dp) * f) / 255;
      o[x] = Pixel(r, g, b);
    }
  }
}

TintFactors MakeTintFactors(uint32_t greyBase, uint32_t tintBase) {
  TintFactors f;
  f.greyRed = Red(greyBase) / 255.0;
  f.greyGreen = Green(greyBase) / 255.0;
  f.greyBlue = Blue(greyBase) / 255.0;
  f.tintRed = Red(tintBase) / 255.0;
  f.tintGreen = Green(tintBase) / 255.0;
  f.tintBlue = Blue(tintBase) / 255.0;
  return f;
}

namespace {
// Factors and channels are never negative, so only the upper limit applies.
inline uint32_t TintByte(double value) { return value > 255.0 ? 255u : static_cast<uint32_t>(value); }
}  // namespace

void TintRows_C(const PixelRows& source, const TintFactors& f, const PixelRows& out) {
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* o = out.Row(y);
    for (int32_t x = 0; x < out.width; ++x) {
      const uint32_t p = s[x];
      // The grouping fixes how the doubles round, so the vector variants must add in the same
      // order to match. The grey factors need not sum to 1: with all of them 1.0, u reaches 765,
      // which is why TintByte has an upper limit.
      const double u = (Green(p) * f.greyGreen + Red(p) * f.greyRed) + Blue(p) * f.greyBlue;
      o[x] = Pixel(TintByte(u * f.tintRed), TintByte(u * f.tintGreen), TintByte(u * f.tintBlue));
    }
  }
}

void ExtractMaskRows(const PixelRows& source, bool swap, const PixelRows& out) {
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* o = out.Row(y);
    for (int32_t x = 0; x < out.width; ++x) {
      uint32_t m = Fourth(s[x]);
      if (swap) m = 255 - m;
      o[x] = Pixel(m, m, m);
    }
  }
}

// Red alone is enough for masks from ExtractMaskRows, which writes one value to all three
// channels. Storing such a mask back with the same swap restores the original fourth bytes.
void StoreMaskRows(const PixelRows& picture, const PixelRows& mask, bool swap) {
  const int32_t width = picture.width < mask.width ? picture.width : mask.width;
  const int32_t height = picture.height < mask.height ? picture.height : mask.height;
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* p = picture.Row(y);
    const uint32_t* m = mask.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t v = Red(m[x]);
      if (swap) v = 255 - v;
      p[x] = (p[x] & 0x00FFFFFFu) | (v << 24);
    }
  }
}

namespace {
typedef void (*BlendFunction)(const PixelRows&, int32_t, const PixelRows&, int32_t, const PixelRows&);
typedef void (*TintFunction)(const PixelRows&, const TintFactors&, const PixelRows&);

// The widest set is tested first, because a processor with AVX2 also has SSE2 and would otherwise
// stop at the narrower variant.
BlendFunction ChooseBlend() {
  const CpuFeatures& f = KernelFeatures();
  if (f.avx2) return BlendRows_AVX2;
  if (f.sse2) return BlendRows_SSE2;
  return BlendRows_C;
}

TintFunction ChooseTint() {
  const CpuFeatures& f = KernelFeatures();
  if (f.avx2) return TintRows_AVX2;
  if (f.sse2) return TintRows_SSE2;
  return TintRows_C;
}
}  // namespace

void BlendRows(const PixelRows& source, int32_t sourceWeight, const PixelRows& dest, int32_t destWeight,
               const PixelRows& out) {
  // A static local is initialised once, on the first call, even when several threads arrive
  // together.
  static const BlendFunction chosen = ChooseBlend();
  chosen(source, sourceWeight, dest, destWeight, out);
}

void TintRows(const PixelRows& source, const TintFactors& factors, const PixelRows& out) {
  static const TintFunction chosen = ChooseTint();
  chosen(source, factors, out);
}
