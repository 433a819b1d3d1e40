/*
 * Converts grey weights to integers and tones a rectangle of pixels, with SepiaRows passing each
 * call to the variant picked for the processor.
 */
#include "sepia.h"

#include "cpu.h"

int32_t SepiaWeight(double factor) { return TruncSaturated(factor * 1024.0); }

void SepiaRows_C(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
                 const PixelRows& target) {
  const int64_t wr = settings.weightRed, wg = settings.weightGreen, wb = settings.weightBlue;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      const uint32_t p = s[x];
      // Weights 307, 604 and 112 (0.3, 0.59, 0.11) sum to 1023, so white gives 255 * 1023 / 1024 =
      // 254. Sums of full 32-bit weights need the 64 bits.
      const int64_t grey = (Green(p) * wg + Red(p) * wr + Blue(p) * wb) / 1024;
      t[x] = Pixel(Clamp255(grey + settings.offsetRed), Clamp255(grey + settings.offsetGreen),
                   Clamp255(grey + settings.offsetBlue));
    }
  }
}

namespace {
typedef void (*SepiaFunction)(const PixelRows&, const SepiaSettings&, const PixelRect&, const PixelRows&);

SepiaFunction ChooseSepia() {
  const CpuFeatures& f = KernelFeatures();
  if (f.avx2) return SepiaRows_AVX2;
  if (f.sse2) return SepiaRows_SSE2;
  return SepiaRows_C;
}
}  // namespace

void SepiaRows(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
               const PixelRows& target) {
  // Initialised on the first call; later calls reuse the pointer.
  static const SepiaFunction chosen = ChooseSepia();
  chosen(source, settings, rect, target);
}
