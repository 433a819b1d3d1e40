/*
 * Counts pixels of one colour, gathers channel histograms, maps channels through tables and merges
 * channels of three pictures, walking the pixels row by row. CountColor and TransformColors are
 * thin dispatchers: on its first call each picks a variant from KernelFeatures and keeps it in a
 * static pointer. The functions that write a picture compare sizes before touching a pixel, so a
 * false result leaves the target as it was.
 */
#include "statistics.h"

#include "cpu.h"

namespace {
// Only width and height matter; rows are reached through Row, so the pictures may differ in their
// row spacing.
bool SameSize(const PixelRows& a, const PixelRows& b) { return a.width == b.width && a.height == b.height; }
}  // namespace

int32_t CountColor_C(const PixelRows& in, uint32_t color) {
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* row = in.Row(y);
    // The comparison adds 1 or 0. Only the pixel is masked, not color.
    for (int32_t x = 0; x < in.width; ++x) count += (row[x] & 0x00FFFFFFu) == color;
  }
  return count;
}

// A pixel's bytes in memory are blue, green, red and the fourth; read one at a time they need no shifts
// or masks, which measured about a tenth faster than taking them out of the word.
int32_t AddChannelHistograms(const PixelRows& in, uint32_t* red, uint32_t* green, uint32_t* blue) {
  int32_t count = 0;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint8_t* pixel = reinterpret_cast<const uint8_t*>(in.Row(y));
    // The width is widened before pointer arithmetic, so 4 * width is not computed in 32 bits.
    for (const uint8_t* end = pixel + 4 * static_cast<ptrdiff_t>(in.width); pixel != end; pixel += 4) {
      ++blue[pixel[0]];
      ++green[pixel[1]];
      ++red[pixel[2]];
    }
    count += in.width;
  }
  return count;
}

namespace {
typedef int32_t (*CountColorFunction)(const PixelRows&, uint32_t);
typedef bool (*TransformFunction)(const PixelRows&, const uint8_t*, const uint8_t*, const uint8_t*,
                                  const PixelRows&);

CountColorFunction ChooseCountColor() {
  const CpuFeatures& f = KernelFeatures();
  // The widest set is tested first, since a processor with AVX2 also has SSE2.
  if (f.avx2) return CountColor_AVX2;
  if (f.sse2) return CountColor_SSE2;
  return CountColor_C;
}

// The wide tables need no particular instructions; every feature is off only when the plain kernels
// are forced.
TransformFunction ChooseTransform() { return KernelFeatures().sse2 ? TransformColors_Wide : TransformColors_C; }
}  // namespace

int32_t CountColor(const PixelRows& in, uint32_t color) {
  static const CountColorFunction chosen = ChooseCountColor();
  return chosen(in, color);
}

bool TransformColors_C(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                       const uint8_t* blueTable, const PixelRows& out) {
  if (!redTable || !greenTable || !blueTable || !SameSize(in, out)) return false;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* source = in.Row(y);
    uint32_t* target = out.Row(y);
    for (int32_t x = 0; x < in.width; ++x) {
      uint32_t pixel = source[x];
      target[x] = Pixel(redTable[Red(pixel)], greenTable[Green(pixel)], blueTable[Blue(pixel)]);
    }
  }
  return true;
}

bool TransformColors_Wide(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                          const uint8_t* blueTable, const PixelRows& out) {
  if (!redTable || !greenTable || !blueTable || !SameSize(in, out)) return false;
  // Each entry holds its channel already in place with the other bytes 0, so the three words can
  // be joined by or without overlap. If redTable[16] is 32, red[16] is 0x00200000. The tables are
  // rebuilt on each call, a fixed cost of 256 steps whatever the picture size.
  uint32_t red[256], green[256], blue[256];
  for (int v = 0; v < 256; ++v) {
    red[v] = Pixel(redTable[v], 0, 0);
    green[v] = Pixel(0, greenTable[v], 0);
    blue[v] = Pixel(0, 0, blueTable[v]);
  }
  for (int32_t y = 0; y < in.height; ++y) {
    const uint32_t* source = in.Row(y);
    uint32_t* target = out.Row(y);
    for (int32_t x = 0; x < in.width; ++x) {
      const uint32_t pixel = source[x];
      target[x] = red[Red(pixel)] | green[Green(pixel)] | blue[Blue(pixel)];
    }
  }
  return true;
}

bool TransformColors(const PixelRows& in, const uint8_t* redTable, const uint8_t* greenTable,
                     const uint8_t* blueTable, const PixelRows& out) {
  static const TransformFunction chosen = ChooseTransform();
  return chosen(in, redTable, greenTable, blueTable, out);
}

bool CombineChannels(const PixelRows& red, const PixelRows& green, const PixelRows& blue,
                     const PixelRows& out) {
  if (!SameSize(red, out) || !SameSize(green, out) || !SameSize(blue, out)) return false;
  for (int32_t y = 0; y < out.height; ++y) {
    const uint32_t* r = red.Row(y);
    const uint32_t* g = green.Row(y);
    const uint32_t* b = blue.Row(y);
    uint32_t* target = out.Row(y);
    // The masks keep each byte where it already stands, so no shifts are needed, and they clear
    // the fourth byte: 0x11223344, 0x55667788 and 0x99AABBCC give 0x002277CC.
    for (int32_t x = 0; x < out.width; ++x)
      target[x] = (r[x] & 0xFF0000u) | (g[x] & 0x00FF00u) | (b[x] & 0x0000FFu);
  }
  return true;
}
