/*
 * Computes a 5 x 5 weighted sum around each pixel and picks the variant that does it. MatrixFilter
 * forwards to a kernel chosen once, on its first call. The plain kernel gets its bounds from
 * MatrixFilterArea, gathers the used cells into a tap list, then walks that list for each selected
 * channel. Source and target must not share pixels, since later sums still read rows above the
 * current one.
 */
#include "matrix.h"

#include "cpu.h"
#include "support.h"

MatrixArea MatrixFilterArea(const MatrixSettings& settings, int32_t width, int32_t height) {
  const int64_t minX = settings.minX < 0 ? 0 : settings.minX;
  const int64_t minY = settings.minY < 0 ? 0 : settings.minY;
  // A maximum counts only when it lies strictly between the minimum and the width; otherwise the
  // width is used. With width 100 and minX 10, maxX 50 gives columns 12 to 47, and maxX 0 gives 12
  // to 97.
  const int64_t right = minX < settings.maxX && settings.maxX < width ? settings.maxX : width;
  const int64_t bottom = minY < settings.maxY && settings.maxY < height ? settings.maxY : height;
  // Two pixels in from every edge, so that the 5 x 5 block stays inside.
  MatrixArea area = {minX + 2, minY + 2, right - 2, bottom - 2};
  return area;
}

namespace {
struct Tap {
  int32_t dx, dy;
  int64_t weight;
};
}  // namespace

void MatrixFilter_C(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                    unsigned channels) {
  const MatrixArea area = MatrixFilterArea(settings, target.width, target.height);
  // The non-empty cells, in the matrix's order.
  Tap taps[25];
  int count = 0;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const int32_t cell = settings.cells[j * 5 + i];
      if (cell >= 255) continue;
      taps[count].dx = i - 2;
      taps[count].dy = j - 2;
      taps[count].weight = cell;
      ++count;
    }
  const bool scaled = settings.scaleFactor != 1.0;
  const int shifts[3] = {0, 8, 16};
  for (int64_t y = area.y0; y < area.y1; ++y) {
    uint32_t* out = target.Row(static_cast<int32_t>(y));
    for (int64_t x = area.x0; x < area.x1; ++x) {
      uint32_t word = 0;
      for (int c = 0; c < 3; ++c) {
        if (!(channels & (1u << c))) continue;
        const int shift = shifts[c];
        int64_t sum = 0;
        for (int n = 0; n < count; ++n) {
          const uint32_t p = source.Row(static_cast<int32_t>(y + taps[n].dy))[x + taps[n].dx];
          sum += taps[n].weight * ((p >> shift) & 0xFF);
        }
        // The displacement joins before the scaling and is scaled with the sum: 900 plus 100,
        // times 0.125, gives 125.
        int64_t v = sum + settings.displacement;
        if (scaled) v = TruncSaturated64(static_cast<double>(v) * settings.scaleFactor);
        word |= Clamp255(v) << shift;
      }
      out[x] = word;
    }
  }
}

// ---- Variant selection ----
namespace {
typedef void (*MatrixKernel)(const PixelRows&, const PixelRows&, const MatrixSettings&, unsigned);

MatrixKernel Choose() {
  const CpuFeatures& f = KernelFeatures();
  // AVX2 is asked first, because a processor that has it also has SSE2 and would otherwise stop
  // there.
  if (f.avx2) return MatrixFilter_AVX2;
  if (f.sse2) return MatrixFilter_SSE2;
  return MatrixFilter_C;
}
}  // namespace

void MatrixFilter(const PixelRows& source, const PixelRows& target, const MatrixSettings& settings,
                  unsigned channels) {
  static const MatrixKernel kernel = Choose();
  kernel(source, target, settings, channels);
}
