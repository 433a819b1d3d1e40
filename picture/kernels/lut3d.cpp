/*
 * Maps pixels through a three-dimensional colour table, with the kernel picked at run time. In the
 * plain kernel each colour byte becomes a lattice index and a fraction, the order of the three
 * fractions picks a tetrahedron, and each output component is the weighted sum of its four
 * corners. The two weight tables hold those weights precomputed for the vector kernels, so a
 * change to the arithmetic in one place must be made in the others too.
 */
#include "lut3d.h"

#include "cpu.h"

namespace {
// Lower lattice index, fraction and upper index of one input byte.
struct Axis {
  int lower, upper;
  double fraction;
};

inline Axis AxisOf(uint32_t value) {
  Axis a;
  a.lower = static_cast<int>(value / 17);
  a.fraction = static_cast<int>(value % 17) / 17.0;
  // Byte 255 gives lower 15 and fraction 0; the clamp keeps upper at 15, so point 16 is not read
  // even for a zero weight.
  a.upper = a.lower + 1 > kLutLastUsedPoint ? kLutLastUsedPoint : a.lower + 1;
  return a;
}

// The four corners of a tetrahedron as entry offsets, and their weights in summing order.
struct Tetrahedron {
  int corner[4];
  double weight[4];
};

Tetrahedron Choose(const Axis& r, const Axis& g, const Axis& b) {
  const double fr = r.fraction, fg = g.fraction, fb = b.fraction;
  const int c000 = LutEntry(r.lower, g.lower, b.lower, 0);
  const int c100 = LutEntry(r.upper, g.lower, b.lower, 0);
  const int c010 = LutEntry(r.lower, g.upper, b.lower, 0);
  const int c001 = LutEntry(r.lower, g.lower, b.upper, 0);
  const int c110 = LutEntry(r.upper, g.upper, b.lower, 0);
  const int c101 = LutEntry(r.upper, g.lower, b.upper, 0);
  const int c011 = LutEntry(r.lower, g.upper, b.upper, 0);
  const int c111 = LutEntry(r.upper, g.upper, b.upper, 0);
  // The corners go from c000 to c111 one axis at a time, largest fraction first, so no weight is
  // negative. Red 13/17, green 5/17, blue 2/17 take the first case, with weights 4/17, 8/17, 3/17,
  // 2/17.
  if (fr > fg) {
    if (fg > fb) return {{c000, c100, c110, c111}, {1 - fr, fr - fg, fg - fb, fb}};
    if (fr > fb) return {{c000, c100, c101, c111}, {1 - fr, fr - fb, fb - fg, fg}};
    return {{c000, c001, c101, c111}, {1 - fb, fb - fr, fr - fg, fg}};
  }
  if (fb > fg) return {{c000, c001, c011, c111}, {1 - fb, fb - fg, fg - fr, fr}};
  if (fb > fr) return {{c000, c010, c011, c111}, {1 - fg, fg - fb, fb - fr, fr}};
  return {{c000, c010, c110, c111}, {1 - fg, fg - fr, fr - fb, fb}};
}

inline uint32_t Component(const double* table, const Tetrahedron& t, int x) {
  // Keep this grouping: floating-point addition is not associative, and another order could change
  // the truncated byte.
  const double v = ((t.weight[0] * table[t.corner[0] + x] + t.weight[1] * table[t.corner[1] + x]) +
                    t.weight[2] * table[t.corner[2] + x]) +
                   t.weight[3] * table[t.corner[3] + x];
  return ByteFromDouble(v);
}
}  // namespace

void Lut3DRows_C(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                 const PixelRows& target) {
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* s = source.Row(y);
    uint32_t* o = target.Row(y);
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      const uint32_t p = s[x];
      const Tetrahedron t = Choose(AxisOf(Red(p)), AxisOf(Green(p)), AxisOf(Blue(p)));
      o[x] = Pixel(Component(table, t, 0), Component(table, t, 1), Component(table, t, 2));
    }
  }
}

namespace {
LutWeightTable MakeWeights() {
  LutWeightTable w;
  for (int a = 0; a < kLutRemainders; ++a)
    for (int b = 0; b < kLutRemainders; ++b) {
      const double fa = a / 17.0, fb = b / 17.0;
      // Remainders 13, 5, 2 use lead[13 * 17 + 5] and trail[5 * 17 + 2]. Pairs with a < b hold
      // negative differences, which sorted remainders never reach.
      w.lead[a * kLutRemainders + b][0] = 1 - fa;
      w.lead[a * kLutRemainders + b][1] = fa - fb;
      w.trail[a * kLutRemainders + b][0] = fa - fb;
      w.trail[a * kLutRemainders + b][1] = fb;
    }
  return w;
}
}  // namespace

LutPairWeights::LutPairWeights() {
  for (int a = 0; a < kLutRemainders; ++a)
    for (int b = 0; b < kLutRemainders; ++b) {
      const double fa = a / 17.0, fb = b / 17.0;
      // Pair (13, 5) starts 13 << 10 | 5 << 5 = 13472 bytes in, its trail half 16 bytes later.
      entry[a][b][0][0] = 1 - fa;
      entry[a][b][0][1] = fa - fb;
      entry[a][b][1][0] = fa - fb;
      entry[a][b][1][1] = fb;
    }
}

namespace {

typedef void (*LutFunction)(const PixelRows&, const double*, const PixelRect&, const PixelRows&);

LutFunction ChooseLut() {
  const CpuFeatures& f = KernelFeatures();
  // Widest first, as a processor with AVX-512 has the narrower sets too.
  if (f.avx512) return Lut3DRows_AVX512;
  if (f.avx2) return Lut3DRows_AVX2;
  if (f.sse2) return Lut3DRows_SSE2;
  return Lut3DRows_C;
}
}  // namespace

// Both tables may be filled only during static initialisation, so initialisers in other files must
// not rely on them.
const LutWeightTable kLutWeights = MakeWeights();
const LutPairWeights kLutPairWeights;

void Lut3DRows(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
               const PixelRows& target) {
  // The choice is made on the first call and kept for later ones.
  static const LutFunction chosen = ChooseLut();
  chosen(source, table, rect, target);
}
