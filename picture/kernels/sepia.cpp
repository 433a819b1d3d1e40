#include "sepia.h"

int32_t SepiaWeight(double factor) { return TruncSaturated(factor * 1024.0); }

void SepiaRows(const PixelRows& source, const SepiaSettings& settings, const PixelRect& rect,
               const PixelRows& target) {
  const int64_t wr = settings.weightRed, wg = settings.weightGreen, wb = settings.weightBlue;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      const uint32_t p = s[x];
      const int64_t grey = (Green(p) * wg + Red(p) * wr + Blue(p) * wb) / 1024;
      t[x] = Pixel(Clamp255(grey + settings.offsetRed), Clamp255(grey + settings.offsetGreen),
                   Clamp255(grey + settings.offsetBlue));
    }
  }
}
