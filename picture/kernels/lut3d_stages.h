// What stage 1 of the vector 3D lookups hands to stage 2, per pixel, as indices of doubles: where the
// four corner entries lie in the table (C000, the tetrahedron's second and third corners, C111; all
// below 2^15) and where the pixel's weight pairs lie in kLutWeights.lead and kLutWeights.trail.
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

// The index arrays follow one another, kBlock entries apart.
struct Block {
  alignas(32) uint16_t corner[4][kBlock];
  uint16_t lead[kBlock];
  uint16_t trail[kBlock];
  alignas(32) double sum[kBlock][4];  // stage 2: the components of each pixel, and a fourth lane
};

inline const double* LeadWeights(const Block& b, int32_t i) { return &kLutWeights.lead[0][0] + b.lead[i]; }
inline const double* TrailWeights(const Block& b, int32_t i) { return &kLutWeights.trail[0][0] + b.trail[i]; }

}  // namespace
}  // namespace lut3d_stages
