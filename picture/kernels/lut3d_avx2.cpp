// The 3D lookup with AVX2: the stages of lut3d_wide.h as they stand.
#include "lut3d_wide.h"

namespace {
using namespace lut3d_wide;

struct Avx2 {
  template <bool kPacked>
  static void Stage1(const uint32_t* s, int32_t count, HalfBlock& b) {
    lut3d_wide::Stage1<kPacked>(s, 0, count, b);
  }
};
}  // namespace

void Lut3DRows_AVX2(const PixelRows& source, const double table[kLutEntries], const PixelRect& rect,
                    const PixelRows& target) {
  Lut3DWide<Avx2>(source, table, rect, target);
}
