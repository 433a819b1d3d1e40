// What stage 1 of the vector 3D lookups hands to stage 2, per pixel, as indices of doubles: where the
// four corner entries lie in the table (C000, the tetrahedron's second and third corners, C111; all
// below 2^15) and where the pixel's weight pairs lie in kLutWeights.lead and kLutWeights.trail. Two
// indices share a 32-bit word (the first in the low half), so that stage 2 reads three words per pixel.
// Included by the SSE2 and the AVX2 file; everything has internal linkage.
#pragma once
#include <stdint.h>

#include "lut3d.h"

namespace lut3d_stages {
namespace {

enum { kBlock = 64 };  // pixels per block, a multiple of 16

const int16_t kStrideRed = kLutPoints * kLutPoints * 3, kStrideGreen = kLutPoints * 3, kStrideBlue = 3;
// byte / 17 as the high half of byte * 3856 (exact for every byte), in 16-bit lanes.
const int16_t kOneSeventeenth = 3856;
// A weight pair's index, in doubles, is (first remainder * 17 + second remainder) * 2.
const int16_t kPairRow = kLutRemainders * 2;

// Three rows of kBlock words, one after the other, so that one pointer walks all three: word i of row
// kCorners01 holds C000 | C1 << 16 of pixel i, of kCorners23 C2 | C111 << 16, of kWeights lead | trail << 16.
enum { kCorners01 = 0, kCorners23 = kBlock, kWeights = 2 * kBlock };
struct Block {
  alignas(32) uint32_t words[3 * kBlock];
};

inline uint32_t Low(uint32_t pair) { return pair & 0xFFFF; }
inline uint32_t High(uint32_t pair) { return pair >> 16; }
inline const double* LeadWeights(uint32_t pair) { return &kLutWeights.lead[0][0] + Low(pair); }
inline const double* TrailWeights(uint32_t pair) { return &kLutWeights.trail[0][0] + High(pair); }

}  // namespace
}  // namespace lut3d_stages
