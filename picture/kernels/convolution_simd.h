// Steps shared by the SSE2, AVX2 and AVX-512 convolution kernels, written once over a small set of
// vector operations V (the instruction set's registers and conversions). Internal linkage only: the
// file is compiled once per instruction set, and the copies must never merge.
//
// Rounding, double sums: each pixel's sum is the plain kernel's, term by term in tap order, with the
// pixels of a register side by side. The sum starts from the first product instead of 0.0 + that
// product: the two differ only when the product is -0.0, and a sum that starts from -0.0 instead of
// +0.0 equals the plain one as soon as a term other than -0.0 is added, or else is a zero of the other
// sign, which gives the same byte 0. The byte is max(s, 0.0) with s first, which gives 0.0 for NaN,
// then min(., 255.0), truncated: the plain kernel's byte for every double.
//
// Rounding, integer sums: when every weight of a pass is m_k / 2^S with integers -32768 <= m_k <= 32767 and
// 0 <= S <= 30, each product of a byte and a weight is a multiple of 2^-S below 2^23 * 2^-S in size and
// each partial sum one below 2^28 * 2^-S, so every one of them is an exact double and the plain double
// sum is exactly I * 2^-S with the integer I = sum of byte * m_k. Its byte is 0 for I < 0 and else
// min(I >> S, 255), which is what the integer variants compute (16-bit multiply-adds into 32 bits, an
// arithmetic shift, saturating packs). When moreover every m_k lies in 0 .. 127 (a signed byte), the
// two of each multiply-add pair add up to at most 128 and all of them to at most 257, each pair's
// products of bytes fit 15 bits and I fits 16 bits unsigned, so unsigned by signed 8-bit multiply-adds
// into 16 bits and 16-bit additions (exact modulo 2^16) give I too: the AVX2 variant's narrow sums, with
// twice as many pixels per register.
#pragma once
#include <emmintrin.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <xmmintrin.h>

#include "convolution.h"

namespace {

inline bool PassArgumentsValid(const PixelRows& a, const PixelRows& b, int32_t taps) {
  return taps >= kConvolutionMinTaps && taps <= kConvolutionTaps && a.width == b.width && a.height == b.height;
}

// The colour bytes of a pixel word that pass through unfiltered.
inline uint32_t KeptBytes(uint32_t channels) {
  uint32_t kept = 0x00FFFFFFu;
  if (channels & kConvolveBlue) kept &= ~0x0000FFu;
  if (channels & kConvolveGreen) kept &= ~0x00FF00u;
  if (channels & kConvolveRed) kept &= ~0xFF0000u;
  return kept;
}

// Channel c in memory order (0 blue, 1 green, 2 red) is filtered.
inline bool ChannelFiltered(uint32_t channels, int c) {
  static const uint32_t kBits[3] = {kConvolveBlue, kConvolveGreen, kConvolveRed};
  return (channels & kBits[c]) != 0;
}

inline int32_t RoundUp(int32_t n, int32_t step) { return (n + step - 1) / step * step; }
inline int32_t Smaller(int32_t a, int32_t b) { return a < b ? a : b; }

// The first address at or after p aligned to 64 bytes (a cache line and the widest register); arrays
// on the stack are declared 64 bytes longer.
template <typename T>
inline T* Aligned64(T* p) {
  return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 63) & ~static_cast<uintptr_t>(63));
}

// Asks for the cache lines of count pixels: the rows of a strip lie far apart in memory, which the
// processor does not fetch ahead by itself.
inline void PrefetchPixels(const uint32_t* p, int32_t count) {
  const char* bytes = reinterpret_cast<const char*>(p);
  for (int32_t i = 0; i < count * 4; i += 64) _mm_prefetch(bytes + i, _MM_HINT_T0);
  _mm_prefetch(bytes + count * 4 - 1, _MM_HINT_T0);
}

// Rows of the intermediate buffer as the vertical pass reads them: picture row r lies in row r % count
// of rows. count is the height when the whole buffer is there, less for the window of a banded run;
// rows.height is the picture's height either way.
struct RowWindow {
  PixelRows rows;
  int32_t count;
  uint32_t* Row(int32_t r) const { return rows.Row(r % count); }
};

// A pass's weights in the forms the variants use.
struct PassWeights {
  int32_t taps, half;
  bool exact;     // the weights are the integers below over 2^shift (see the top of this file)
  int32_t shift;
  // The integer weights as (first, second) 16-bit pairs, one per multiply-add: taps 2p and 2p + 1 read
  // from pair offset 2p; an odd last tap reads pair offset taps - 2 with the weights (0, last).
  int32_t pairs;
  int32_t pairWord[kConvolutionTaps / 2 + 1];
  int32_t pairOffset[kConvolutionTaps / 2 + 1];
  bool narrow;  // the pairs also fit the narrow sums, as bytes (first, second, first, second)
  // Every weight is finite and +0.0 or more, and they add up to at most 1 + 2^-9: each sum then lies in
  // 0 .. 255.5 (+0.0 at least, never NaN), so its byte needs no limits, only the truncation.
  bool inRange;
  int32_t pairBytes[kConvolutionTaps / 2 + 1];
  double weight[kConvolutionTaps];
};

inline void PreparePass(const double* weights, int32_t taps, PassWeights* p) {
  p->taps = taps;
  p->half = taps / 2;
  for (int32_t k = 0; k < taps; ++k) p->weight[k] = weights[k];
  double sum = 0.0;
  p->inRange = true;
  for (int32_t k = 0; k < taps; ++k) {
    const double v = weights[k];
    p->inRange = p->inRange && v >= 0.0 && v <= 1.0 && !signbit(v);
    sum += p->inRange ? v : 0.0;
  }
  p->inRange = p->inRange && sum <= 1.0 + 1.0 / 512;
  int32_t m[kConvolutionTaps];
  p->exact = false;
  for (int32_t s = 0; s <= 30 && !p->exact; ++s) {
    const double scale = static_cast<double>(1u << s);  // products with it are exact
    bool fits = true;
    for (int32_t k = 0; k < taps && fits; ++k) {
      const double v = weights[k] * scale;
      fits = v >= -32768.0 && v <= 32767.0 && v == static_cast<double>(static_cast<int32_t>(v));
      if (fits) m[k] = static_cast<int32_t>(v);
    }
    if (fits) {
      p->exact = true;
      p->shift = s;
    }
  }
  if (!p->exact) return;
  p->pairs = 0;
  for (int32_t k = 0; k + 1 < taps; k += 2, ++p->pairs) {
    p->pairWord[p->pairs] = static_cast<int32_t>((static_cast<uint32_t>(m[k + 1]) << 16) | (m[k] & 0xFFFF));
    p->pairOffset[p->pairs] = k;
  }
  if (taps % 2) {
    p->pairWord[p->pairs] = static_cast<int32_t>(static_cast<uint32_t>(m[taps - 1]) << 16);
    p->pairOffset[p->pairs] = taps - 2;
    ++p->pairs;
  }
  int32_t total = 0;
  p->narrow = true;
  for (int32_t i = 0; i < p->pairs; ++i) {
    const int32_t first = static_cast<int16_t>(p->pairWord[i] & 0xFFFF), second = p->pairWord[i] >> 16;
    p->narrow = p->narrow && first >= 0 && second >= 0 && first <= 127 && second <= 127 && first + second <= 128;
    total += first + second;
    const uint32_t bytes = (static_cast<uint32_t>(first) & 0xFF) | (static_cast<uint32_t>(second) & 0xFF) << 8;
    p->pairBytes[i] = static_cast<int32_t>(bytes * 0x10001u);
  }
  p->narrow = p->narrow && total <= 257;
}

// ---- double sums ----

// The channel bytes of four pixels as doubles, one array per channel, through V::Widen4 (four 32-bit
// integers as four doubles): the WidenBlock of the variants that widen four pixels at a time.
template <class V>
inline void WidenFourPixels(const uint32_t* pixels, double* blue, double* green, double* red) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  V::Widen4(_mm_and_si128(p, byte), blue);
  V::Widen4(_mm_and_si128(_mm_srli_epi32(p, 8), byte), green);
  V::Widen4(_mm_and_si128(_mm_srli_epi32(p, 16), byte), red);
}

// The channel bytes of count pixels as doubles, one array per channel, zeros from count up to padded.
template <class V>
inline void WidenPixels(const uint32_t* pixels, int32_t count, int32_t padded, double* blue, double* green,
                        double* red) {
  int32_t i = 0;
  for (; i + V::kWidenPixels <= count; i += V::kWidenPixels)
    V::WidenBlock(pixels + i, blue + i, green + i, red + i);
  for (; i < count; ++i) {
    blue[i] = pixels[i] & 0xFF;
    green[i] = (pixels[i] >> 8) & 0xFF;
    red[i] = (pixels[i] >> 16) & 0xFF;
  }
  for (; i < padded; ++i) blue[i] = green[i] = red[i] = 0.0;
}

// Registers summed side by side: six sums, the weight and one product fill the eight vector registers
// of 32-bit code, and six chains of additions keep both adders busy.
enum { kBlockRegisters = 6 };

// A sum's byte into out: as a 32-bit integer, or as a double (aligned), as the next pass reads it.
template <class V, bool kLimit>
inline void StoreSum(int32_t* out, typename V::D s) {
  V::template StoreBytes<kLimit>(out, s);
}
template <class V, bool kLimit>
inline void StoreSum(double* out, typename V::D s) {
  V::template StoreByteDoubles<kLimit>(out, s);
}

// out[i] = the byte of the sum over k < taps of rows[k][i] * weight k, for i below count rounded up to
// whole blocks of kBlockRegisters registers. spread holds each weight V::kLanes times. The bytes are
// taken after the loop, where the registers of the weight and the product are free for the limits.
template <class V, bool kLimit = true, class Out>
inline void SumTaps(const double* const* rows, const double* spread, int32_t taps, int32_t count, Out* out) {
  typedef typename V::D D;
  const int32_t L = V::kLanes;
  for (int32_t i = 0; i < count; i += kBlockRegisters * L) {
    D w = V::Load(spread);
    const double* p = rows[0] + i;
    D a0 = V::Mul(V::Load(p), w), a1 = V::Mul(V::Load(p + L), w), a2 = V::Mul(V::Load(p + 2 * L), w);
    D a3 = V::Mul(V::Load(p + 3 * L), w), a4 = V::Mul(V::Load(p + 4 * L), w), a5 = V::Mul(V::Load(p + 5 * L), w);
    for (int32_t k = 1; k < taps; ++k) {
      w = V::Load(spread + k * L);
      p = rows[k] + i;
      a0 = V::Add(a0, V::Mul(V::Load(p), w));
      a1 = V::Add(a1, V::Mul(V::Load(p + L), w));
      a2 = V::Add(a2, V::Mul(V::Load(p + 2 * L), w));
      a3 = V::Add(a3, V::Mul(V::Load(p + 3 * L), w));
      a4 = V::Add(a4, V::Mul(V::Load(p + 4 * L), w));
      a5 = V::Add(a5, V::Mul(V::Load(p + 5 * L), w));
    }
    StoreSum<V, kLimit>(out + i, a0);
    StoreSum<V, kLimit>(out + i + L, a1);
    StoreSum<V, kLimit>(out + i + 2 * L, a2);
    StoreSum<V, kLimit>(out + i + 3 * L, a3);
    StoreSum<V, kLimit>(out + i + 4 * L, a4);
    StoreSum<V, kLimit>(out + i + 5 * L, a5);
  }
}

// With all three channels filtered, the strip run keeps the ring's rows interleaved: each block of
// 2 * V::kLanes pixels holds its blue, then green, then red doubles. A block's six registers of sums
// then lie at fixed offsets from one pointer, which the eight general registers of 32-bit code need.

// The horizontal sums of three channels into interleaved out: blue of pixel i sums
// rows[k][i] * weight k (rows[k] = rows[0] + k), green and red the same at rows[k] + kPlane and
// rows[k] + 2 * kPlane. With V::kStepTaps one pointer steps on by a column per tap, which saves a load
// per tap; without it the pointers come from rows, as for SSE2 stepping lets the compiler reuse the
// loads of one tap in a later one, and it then runs out of registers for the sums.
template <class V, bool kLimit, int32_t kPlane>
inline void SumTapsInterleaved(const double* const* rows, const double* spread, int32_t taps, int32_t count,
                               double* out) {
  typedef typename V::D D;
  const int32_t L = V::kLanes, block = 2 * L;
  for (int32_t i = 0; i < count; i += block) {
    D w = V::Load(spread);
    const double* p = rows[0] + i;
    D b0 = V::Mul(V::Load(p), w), b1 = V::Mul(V::Load(p + L), w);
    D g0 = V::Mul(V::Load(p + kPlane), w), g1 = V::Mul(V::Load(p + kPlane + L), w);
    D r0 = V::Mul(V::Load(p + 2 * kPlane), w), r1 = V::Mul(V::Load(p + 2 * kPlane + L), w);
    for (int32_t k = 1; k < taps; ++k) {
      w = V::Load(spread + k * L);
      p = V::kStepTaps ? p + 1 : rows[k] + i;
      b0 = V::Add(b0, V::Mul(V::Load(p), w));
      b1 = V::Add(b1, V::Mul(V::Load(p + L), w));
      g0 = V::Add(g0, V::Mul(V::Load(p + kPlane), w));
      g1 = V::Add(g1, V::Mul(V::Load(p + kPlane + L), w));
      r0 = V::Add(r0, V::Mul(V::Load(p + 2 * kPlane), w));
      r1 = V::Add(r1, V::Mul(V::Load(p + 2 * kPlane + L), w));
    }
    double* o = out + 3 * i;
    V::template StoreByteDoubles<kLimit>(o, b0);
    V::template StoreByteDoubles<kLimit>(o + L, b1);
    V::template StoreByteDoubles<kLimit>(o + 2 * L, g0);
    V::template StoreByteDoubles<kLimit>(o + 3 * L, g1);
    V::template StoreByteDoubles<kLimit>(o + 4 * L, r0);
    V::template StoreByteDoubles<kLimit>(o + 5 * L, r1);
  }
}

// The vertical sums of interleaved rows: out[i] for i < count gets the bytes of the three channels'
// sums over k < taps of rows[k] * weight k, and keeps its fourth byte. The bytes are packed into the
// pixel words in registers.
template <class V, bool kLimit>
inline void SumTapsToPixels(const double* const* rows, const double* spread, int32_t taps, int32_t count,
                            uint32_t* out) {
  typedef typename V::D D;
  const int32_t L = V::kLanes, block = 2 * L;
  for (int32_t i = 0; i < count; i += block) {
    D w = V::Load(spread);
    const double* p = rows[0] + 3 * i;
    D b0 = V::Mul(V::Load(p), w), b1 = V::Mul(V::Load(p + L), w);
    D g0 = V::Mul(V::Load(p + 2 * L), w), g1 = V::Mul(V::Load(p + 3 * L), w);
    D r0 = V::Mul(V::Load(p + 4 * L), w), r1 = V::Mul(V::Load(p + 5 * L), w);
    for (int32_t k = 1; k < taps; ++k) {
      w = V::Load(spread + k * L);
      p = rows[k] + 3 * i;
      b0 = V::Add(b0, V::Mul(V::Load(p), w));
      b1 = V::Add(b1, V::Mul(V::Load(p + L), w));
      g0 = V::Add(g0, V::Mul(V::Load(p + 2 * L), w));
      g1 = V::Add(g1, V::Mul(V::Load(p + 3 * L), w));
      r0 = V::Add(r0, V::Mul(V::Load(p + 4 * L), w));
      r1 = V::Add(r1, V::Mul(V::Load(p + 5 * L), w));
    }
    if (i + block <= count) {
      V::template StorePixels<kLimit>(out + i, b0, b1, g0, g1, r0, r1);
    } else {
      uint32_t part[block];
      for (int32_t j = 0; j < count - i; ++j) part[j] = out[i + j];
      V::template StorePixels<kLimit>(part, b0, b1, g0, g1, r0, r1);
      for (int32_t j = 0; j < count - i; ++j) out[i + j] = part[j];
    }
  }
}

// Writes count pixel words: the filtered bytes from the per-channel arrays (zero for the channels not
// filtered), the kept colour bytes from centre and the fourth byte that out already holds.
inline void MergeChannels(const int32_t* blue, const int32_t* green, const int32_t* red, uint32_t kept,
                          const uint32_t* centre, uint32_t* out, int32_t count) {
  const __m128i keptBytes = _mm_set1_epi32(static_cast<int32_t>(kept));
  const __m128i fourth = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + i));
    v = _mm_or_si128(v, _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(green + i)), 8));
    v = _mm_or_si128(v, _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(red + i)), 16));
    v = _mm_or_si128(v, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + i)), keptBytes));
    v = _mm_or_si128(v, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), fourth));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
  for (; i < count; ++i)
    out[i] = static_cast<uint32_t>(blue[i] | green[i] << 8 | red[i] << 16) | (centre[i] & kept) |
             (out[i] & 0xFF000000u);
}

// Writes count pixel words: the filtered bytes of the words in sums, the kept colour bytes from centre
// and the fourth byte that out already holds.
inline void MergeWords(const uint32_t* sums, uint32_t kept, const uint32_t* centre, uint32_t* out, int32_t count) {
  const __m128i filtered = _mm_set1_epi32(static_cast<int32_t>(0x00FFFFFFu & ~kept));
  const __m128i keptBytes = _mm_set1_epi32(static_cast<int32_t>(kept));
  const __m128i fourth = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)), filtered);
    v = _mm_or_si128(v, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + i)), keptBytes));
    v = _mm_or_si128(v, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), fourth));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
  for (; i < count; ++i)
    out[i] = (sums[i] & 0x00FFFFFFu & ~kept) | (centre[i] & kept) | (out[i] & 0xFF000000u);
}

// Each weight repeated once per lane, so that a tap's weights load as one register.
template <class V>
inline void SpreadWeights(const PassWeights& w, double* spread) {
  for (int32_t k = 0; k < w.taps; ++k)
    for (int32_t l = 0; l < V::kLanes; ++l) spread[k * V::kLanes + l] = w.weight[k];
}

// ---- integer sums ----

// pairs[i] = the bytes of pixels a[i] and b[i] interleaved as 16-bit words (blue of a, blue of b, green
// of a, ... fourth of b), for i below count, and zeros up to padded (a multiple of 4).
template <class V>
inline void PairPixels(const uint32_t* a, const uint32_t* b, int32_t count, int32_t padded, int16_t* pairs) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    V::Widen16(_mm_unpacklo_epi8(pa, pb), pairs + 8 * i);
    V::Widen16(_mm_unpackhi_epi8(pa, pb), pairs + 8 * i + 16);
  }
  for (; i < padded; ++i)
    for (int c = 0; c < 4; ++c) {
      pairs[8 * i + 2 * c] = static_cast<int16_t>(i < count ? (a[i] >> (8 * c)) & 0xFF : 0);
      pairs[8 * i + 2 * c + 1] = static_cast<int16_t>(i < count ? (b[i] >> (8 * c)) & 0xFF : 0);
    }
}

// Pixels per block of four integer registers, narrow or not, whichever is longer.
template <class V>
inline int32_t IntegerBlock() {
  return 4 * (V::kNarrowPixels > V::kPixels ? V::kNarrowPixels : V::kPixels);
}

// Merges the words of sums into out as Merge does, the first count of them when fewer than a register.
template <class V>
inline void MergeSome(typename V::I sums, uint32_t kept, const uint32_t* centre, uint32_t* out, int32_t count) {
  if (count >= 4 * V::kPixels) {
    V::Merge(sums, kept, centre, out);
  } else if (count > 0) {
    uint32_t last[4 * V::kPixels];
    V::StoreW(last, sums);
    MergeWords(last, kept, centre, out, count);
  }
}

// Writes pixels i < count of out: the filtered bytes from the sum over the pairs of pass w of pair
// (rows[p] + i) times the pair's weights, the kept colour bytes from centre and the fourth byte that out
// already holds. Whole blocks go straight to out, the last part of one through a small array.
template <class V>
inline void SumPairs(const int16_t* const* rows, const PassWeights& w, int32_t count, uint32_t kept,
                     const uint32_t* centre, uint32_t* out) {
  typedef typename V::I I;
  const int32_t P = V::kPixels * 8;  // words per register
  const int32_t block = 4 * V::kPixels;
  for (int32_t i = 0; i < count; i += block) {
    I m = V::Spread(w.pairWord[0]);
    const int16_t* p = rows[0] + 8 * i;
    I a0 = V::Madd(V::LoadI(p), m), a1 = V::Madd(V::LoadI(p + P), m);
    I a2 = V::Madd(V::LoadI(p + 2 * P), m), a3 = V::Madd(V::LoadI(p + 3 * P), m);
    for (int32_t k = 1; k < w.pairs; ++k) {
      m = V::Spread(w.pairWord[k]);
      p = rows[k] + 8 * i;
      a0 = V::AddI(a0, V::Madd(V::LoadI(p), m));
      a1 = V::AddI(a1, V::Madd(V::LoadI(p + P), m));
      a2 = V::AddI(a2, V::Madd(V::LoadI(p + 2 * P), m));
      a3 = V::AddI(a3, V::Madd(V::LoadI(p + 3 * P), m));
    }
    MergeSome<V>(V::PackBytes(a0, a1, a2, a3, w.shift), kept, centre + i, out + i, count - i);
  }
}

// pairs[8i ..] = the bytes of pixels a[i] and b[i] interleaved (blue of a, blue of b, ... fourth of b)
// for i below count, and zeros up to padded (a multiple of 4).
inline void PairBytes(const uint32_t* a, const uint32_t* b, int32_t count, int32_t padded, uint8_t* pairs) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 8 * i), _mm_unpacklo_epi8(pa, pb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 8 * i + 16), _mm_unpackhi_epi8(pa, pb));
  }
  for (; i < padded; ++i)
    for (int c = 0; c < 4; ++c) {
      pairs[8 * i + 2 * c] = static_cast<uint8_t>(i < count ? a[i] >> (8 * c) : 0);
      pairs[8 * i + 2 * c + 1] = static_cast<uint8_t>(i < count ? b[i] >> (8 * c) : 0);
    }
}

// SumPairs with the narrow sums: pairs of bytes from PairBytes, blocks of four registers of
// V::kNarrowPixels pixels.
template <class V>
inline void SumNarrow(const uint8_t* const* rows, const PassWeights& w, int32_t count, uint32_t kept,
                      const uint32_t* centre, uint32_t* out) {
  typedef typename V::I I;
  const int32_t B = 8 * V::kNarrowPixels;  // bytes per register
  const int32_t half = 2 * V::kNarrowPixels;
  for (int32_t i = 0; i < count; i += 2 * half) {
    I m = V::Spread(w.pairBytes[0]);
    const uint8_t* p = rows[0] + 8 * i;
    I a0 = V::MaddBytes(V::LoadB(p), m), a1 = V::MaddBytes(V::LoadB(p + B), m);
    I a2 = V::MaddBytes(V::LoadB(p + 2 * B), m), a3 = V::MaddBytes(V::LoadB(p + 3 * B), m);
    for (int32_t k = 1; k < w.pairs; ++k) {
      m = V::Spread(w.pairBytes[k]);
      p = rows[k] + 8 * i;
      a0 = V::Add16(a0, V::MaddBytes(V::LoadB(p), m));
      a1 = V::Add16(a1, V::MaddBytes(V::LoadB(p + B), m));
      a2 = V::Add16(a2, V::MaddBytes(V::LoadB(p + 2 * B), m));
      a3 = V::Add16(a3, V::MaddBytes(V::LoadB(p + 3 * B), m));
    }
    MergeSome<V>(V::PackNarrow(a0, a1, w.shift), kept, centre + i, out + i, count - i);
    MergeSome<V>(V::PackNarrow(a2, a3, w.shift), kept, centre + i + half, out + i + half, count - i - half);
  }
}

// The two kinds of integer pairs by element type, for the code that handles both.
template <bool kNarrow>
struct IntegerPairs {
  typedef int16_t T;
  template <class V>
  static void Pair(const uint32_t* a, const uint32_t* b, int32_t count, int32_t padded, T* pairs) {
    PairPixels<V>(a, b, count, padded, pairs);
  }
  template <class V>
  static void Sum(const T* const* rows, const PassWeights& w, int32_t count, uint32_t kept, const uint32_t* centre,
                  uint32_t* out) {
    SumPairs<V>(rows, w, count, kept, centre, out);
  }
};

template <>
struct IntegerPairs<true> {
  typedef uint8_t T;
  template <class V>
  static void Pair(const uint32_t* a, const uint32_t* b, int32_t count, int32_t padded, T* pairs) {
    PairBytes(a, b, count, padded, pairs);
  }
  template <class V>
  static void Sum(const T* const* rows, const PassWeights& w, int32_t count, uint32_t kept, const uint32_t* centre,
                  uint32_t* out) {
    SumNarrow<V>(rows, w, count, kept, centre, out);
  }
};

// ---- the horizontal pass, one row at a time ----

// Output columns per chunk of a row; a multiple of the blocks of every variant.
enum { kRowChunk = 240 };

template <class V>
struct HorizontalState {
  const PassWeights* w;
  uint32_t channels, kept;
  double spreadStore[kConvolutionTaps * V::kLanes + 8];
  double* spread;
};

template <class V>
void HorizontalDoubleRow(const HorizontalState<V>& st, const uint32_t* s, uint32_t* b, int32_t width) {
  const PassWeights& w = *st.w;
  const int32_t block = kBlockRegisters * V::kLanes;
  const int32_t h = w.half, last = width - 2 * h, taps = w.taps;
  // One chunk's source columns as doubles per channel, and its bytes per channel (zero for the
  // channels not filtered).
  enum { kPlane = kRowChunk + kConvolutionTaps + 4 };
  double planeStore[3 * kPlane + 8];
  double* planes = Aligned64(planeStore);
  int32_t bytes[3][kRowChunk];
  for (int c = 0; c < 3; ++c)
    if (!ChannelFiltered(st.channels, c)) memset(bytes[c], 0, sizeof bytes[c]);
  for (int32_t x0 = h; x0 <= last; x0 += kRowChunk) {
    const int32_t count = Smaller(last + 1 - x0, kRowChunk);
    WidenPixels<V>(s + x0 - h, count + taps - 1, RoundUp(count, block) + taps - 1, planes, planes + kPlane,
                   planes + 2 * kPlane);
    for (int c = 0; c < 3; ++c) {
      if (!ChannelFiltered(st.channels, c)) continue;
      const double* rows[kConvolutionTaps];
      for (int32_t k = 0; k < taps; ++k) rows[k] = planes + c * kPlane + k;
      SumTaps<V>(rows, st.spread, taps, count, bytes[c]);
    }
    MergeChannels(bytes[0], bytes[1], bytes[2], st.kept, s + x0, b + x0, count);
  }
}

template <class V>
void HorizontalIntegerRow(const HorizontalState<V>& st, const uint32_t* s, uint32_t* b, int32_t width) {
  const PassWeights& w = *st.w;
  const int32_t h = w.half, last = width - 2 * h, taps = w.taps;
  // One chunk's source pixels, padded with zeros, and pairs of neighbours: pair i holds pixels i and
  // i + 1 of the chunk, so output i sums the pairs at i + its pair offsets.
  enum { kLine = kRowChunk + kConvolutionTaps + 8 };
  uint32_t line[kLine];
  int16_t pairStore[8 * kLine + 32];
  int16_t* pairs = Aligned64(pairStore);
  const int16_t* rows[kConvolutionTaps / 2 + 1];
  for (int32_t p = 0; p < w.pairs; ++p) rows[p] = pairs + 8 * w.pairOffset[p];
  for (int32_t x0 = h; x0 <= last; x0 += kRowChunk) {
    const int32_t count = Smaller(last + 1 - x0, kRowChunk);
    const int32_t inputs = count + taps - 1;
    const int32_t padded = RoundUp(RoundUp(count, IntegerBlock<V>()) + taps, 4);
    memcpy(line, s + x0 - h, 4 * inputs);
    memset(line + inputs, 0, 4 * (padded + 1 - inputs));
    if constexpr (V::kNarrowPixels > 0) {
      if (w.narrow) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(pairs);
        const uint8_t* byteRows[kConvolutionTaps / 2 + 1];
        for (int32_t p = 0; p < w.pairs; ++p) byteRows[p] = bytes + 8 * w.pairOffset[p];
        PairBytes(line, line + 1, padded, padded, bytes);
        SumNarrow<V>(byteRows, w, count, st.kept, s + x0, b + x0);
        continue;
      }
    }
    PairPixels<V>(line, line + 1, padded, padded, pairs);
    SumPairs<V>(rows, w, count, st.kept, s + x0, b + x0);
  }
}

template <class V>
void PrepareHorizontal(const PassWeights& w, uint32_t channels, HorizontalState<V>* st) {
  st->w = &w;
  st->channels = channels;
  st->kept = KeptBytes(channels);
  st->spread = Aligned64(st->spreadStore);
  SpreadWeights<V>(w, st->spread);
}

template <class V>
void HorizontalRow(const HorizontalState<V>& st, const uint32_t* s, uint32_t* b, int32_t width) {
  if (st.w->exact)
    HorizontalIntegerRow<V>(st, s, b, width);
  else
    HorizontalDoubleRow<V>(st, s, b, width);
}

// ---- the vertical pass over rows y0 .. y1 ----

// The vertical pass works down strips of columns, keeping what it needs of the last rows of a strip in
// a ring of about 24 KiB, so each buffer byte is converted once per strip and the rows a sum reads stay
// cached.
enum { kRingBytes = 24576, kMaxStrip = 480, kPrefetchRows = 6 };

template <class V>
void VerticalDouble(const RowWindow& buffer, const PassWeights& w, uint32_t channels, const PixelRows& target,
                    int32_t y0, int32_t y1) {
  const int32_t block = kBlockRegisters * V::kLanes;
  const int32_t h = w.half, taps = w.taps;
  double spreadStore[kConvolutionTaps * V::kLanes + 8];
  double* spread = Aligned64(spreadStore);
  SpreadWeights<V>(w, spread);
  const int32_t strip = Smaller(kRingBytes / 8 / (3 * taps) / block * block, kRowChunk);
  double ringStore[kRingBytes / 8 + 8];
  double* ring = Aligned64(ringStore);
  int32_t bytes[3][kRowChunk];
  const uint32_t kept = KeptBytes(channels);
  for (int c = 0; c < 3; ++c)
    if (!ChannelFiltered(channels, c)) memset(bytes[c], 0, sizeof bytes[c]);
  const int32_t slotSize = 3 * strip;
  const int32_t rows = buffer.rows.height;
  const bool far = buffer.count == rows;  // the whole buffer, not a window that stays in the caches
  for (int32_t x0 = 0; x0 < buffer.rows.width; x0 += strip) {
    const int32_t count = Smaller(buffer.rows.width - x0, strip);
    const int32_t padded = RoundUp(count, block);
    // Row y0 - h + j lies in slot j % taps.
    for (int32_t j = 0; j < taps - 1; ++j) {
      double* slot = ring + j * slotSize;
      WidenPixels<V>(buffer.Row(y0 - h + j) + x0, count, padded, slot, slot + strip, slot + 2 * strip);
    }
    int32_t first = 0;  // the slot of row y - h
    for (int32_t y = y0; y <= y1; ++y) {
      const int32_t newest = y - h + taps - 1;
      if (far && newest + kPrefetchRows < rows) PrefetchPixels(buffer.Row(newest + kPrefetchRows) + x0, count);
      if (y + kPrefetchRows <= y1) PrefetchPixels(target.Row(y + kPrefetchRows) + x0, count);
      double* slot = ring + (first == 0 ? taps - 1 : first - 1) * slotSize;
      WidenPixels<V>(buffer.Row(newest) + x0, count, padded, slot, slot + strip, slot + 2 * strip);
      for (int c = 0; c < 3; ++c) {
        if (!ChannelFiltered(channels, c)) continue;
        const double* taprows[kConvolutionTaps];
        for (int32_t k = 0, s = first; k < taps; ++k, s = s + 1 < taps ? s + 1 : 0)
          taprows[k] = ring + s * slotSize + c * strip;
        SumTaps<V>(taprows, spread, taps, count, bytes[c]);
      }
      MergeChannels(bytes[0], bytes[1], bytes[2], kept, buffer.Row(y) + x0, target.Row(y) + x0, count);
      first = first + 1 < taps ? first + 1 : 0;
    }
  }
}

// The integer sums of the vertical pass, with pairs of 16-bit words or, when narrow, of bytes.
template <class V, bool kNarrow>
void VerticalInteger(const RowWindow& buffer, const PassWeights& w, uint32_t channels, const PixelRows& target,
                     int32_t y0, int32_t y1) {
  typedef typename IntegerPairs<kNarrow>::T T;
  const int32_t block = IntegerBlock<V>();
  const int32_t h = w.half, taps = w.taps;
  // Slot j of the ring holds the pairs of rows r and r + 1 for r = y - h + j (modulo the slots): the
  // pairs the sums of row y read start at rows y - h .. y - h + taps - 2.
  const int32_t slots = taps - 1;
  const int32_t strip = Smaller(kRingBytes / (8 * sizeof(T)) / slots / block * block, kMaxStrip);
  int16_t ringStore[kRingBytes / 2 + 32];
  T* ring = reinterpret_cast<T*>(Aligned64(ringStore));
  const uint32_t kept = KeptBytes(channels);
  const int32_t slotSize = 8 * strip;
  const int32_t rows = buffer.rows.height;
  const bool far = buffer.count == rows;  // the whole buffer, not a window that stays in the caches
  for (int32_t x0 = 0; x0 < buffer.rows.width; x0 += strip) {
    const int32_t count = Smaller(buffer.rows.width - x0, strip);
    const int32_t padded = RoundUp(count, block);
    for (int32_t j = 0; j < slots - 1; ++j)
      IntegerPairs<kNarrow>::template Pair<V>(buffer.Row(y0 - h + j) + x0, buffer.Row(y0 - h + j + 1) + x0, count,
                                              padded, ring + j * slotSize);
    int32_t first = 0;  // the slot of the pairs starting at row y - h
    for (int32_t y = y0; y <= y1; ++y) {
      const int32_t newest = y - h + taps - 1;
      if (far && newest + kPrefetchRows < rows) PrefetchPixels(buffer.Row(newest + kPrefetchRows) + x0, count);
      if (y + kPrefetchRows <= y1) PrefetchPixels(target.Row(y + kPrefetchRows) + x0, count);
      const int32_t last = first == 0 ? slots - 1 : first - 1;
      IntegerPairs<kNarrow>::template Pair<V>(buffer.Row(newest - 1) + x0, buffer.Row(newest) + x0, count, padded,
                                              ring + last * slotSize);
      const T* pairRows[kConvolutionTaps / 2 + 1];
      for (int32_t p = 0; p < w.pairs; ++p) {
        const int32_t s = first + w.pairOffset[p];
        pairRows[p] = ring + (s < slots ? s : s - slots) * slotSize;
      }
      IntegerPairs<kNarrow>::template Sum<V>(pairRows, w, count, kept, buffer.Row(y) + x0, target.Row(y) + x0);
      first = first + 1 < slots ? first + 1 : 0;
    }
  }
}

template <class V>
void VerticalRows(const RowWindow& buffer, const PassWeights& w, uint32_t channels, const PixelRows& target,
                  int32_t y0, int32_t y1) {
  if (y1 < y0) return;
  if constexpr (V::kNarrowPixels > 0) {
    if (w.exact && w.narrow) return VerticalInteger<V, true>(buffer, w, channels, target, y0, y1);
  }
  if (w.exact)
    VerticalInteger<V, false>(buffer, w, channels, target, y0, y1);
  else
    VerticalDouble<V>(buffer, w, channels, target, y0, y1);
}

// ---- both passes with double sums, down strips of columns ----

// When neither pass has integer weights, the run goes down strips of columns without the intermediate
// buffer: each source row's horizontal bytes for the strip go as doubles straight into a ring of the
// last taps rows, and each output row sums the ring. What the plain passes would have put in the buffer
// is known: the horizontal bytes in columns h .. W - 2h (the source's bytes for the channels not
// filtered) and zeros elsewhere, so the ring holds 0.0 outside those columns and the kept bytes of
// the target come from the source there and are 0 elsewhere. Each pixel's sums are the plain ones.
enum { kStripRingBytes = 24576, kStripPrefetchRows = 4 };

// Scratch of the strip run: the ring, one strip's widened source row per channel, the vertical bytes
// and the kept bytes of a row's edge part. Static, as the plug-ins run only on the host's thread.
struct StripScratch {
  enum {
    kRing = kStripRingBytes / 8,
    kPlane = kRowChunk + kConvolutionTaps + 12,  // a multiple of 8 doubles: each plane starts a cache line
  };
  alignas(64) double ring[kRing];
  alignas(64) double planes[3 * kPlane];
  alignas(64) int32_t bytes[3][kRowChunk];
  alignas(64) uint32_t centre[kRowChunk];
};

template <class V>
StripScratch& TheStripScratch() {
  static StripScratch scratch;
  return scratch;
}

// Source pixels x0 .. x0 + count - 1 of row s as doubles per channel, zeros for columns outside the
// row and from count up to padded.
template <class V>
inline void WidenClipped(const uint32_t* s, int32_t width, int32_t x0, int32_t count, int32_t padded, double* blue,
                         double* green, double* red) {
  int32_t i = 0;
  for (; i < count && x0 + i < 0; ++i) blue[i] = green[i] = red[i] = 0.0;
  const int32_t inside = Smaller(count, width - x0);
  if (inside > i) WidenPixels<V>(s + x0 + i, inside - i, padded - i, blue + i, green + i, red + i);
  for (i = inside > i ? inside : i; i < padded; ++i) blue[i] = green[i] = red[i] = 0.0;
}

template <class V>
void RunDoubleStrips(const PixelRows& source, const PassWeights& hw, const PassWeights& vw, uint32_t channels,
                     const PixelRows& target) {
  typedef typename V::Horizontal H;  // the operations of the horizontal sums of single channels
  StripScratch& sc = TheStripScratch<V>();
  const int32_t block = kBlockRegisters * V::kLanes;
  const int32_t taps = hw.taps, h = hw.half;
  const int32_t width = source.width, height = source.height;
  const int32_t first = h, last = width - 2 * h;  // the columns the horizontal pass computes
  const int32_t y0 = h, y1 = height - 2 * h;      // the rows the vertical pass computes
  double hSpreadStore[kConvolutionTaps * V::kLanes + 8], vSpreadStore[kConvolutionTaps * V::kLanes + 8];
  double* hSpread = Aligned64(hSpreadStore);
  double* vSpread = Aligned64(vSpreadStore);
  SpreadWeights<H>(hw, hSpread);
  SpreadWeights<V>(vw, vSpread);
  const uint32_t kept = KeptBytes(channels);
  for (int c = 0; c < 3; ++c)
    if (!ChannelFiltered(channels, c)) memset(sc.bytes[c], 0, sizeof sc.bytes[c]);
  // With V::kRowPairs the vertical sums make two output rows at a time (all three channels filtered),
  // which needs one more row in the ring.
  const int32_t slots = taps + V::kRowPairs;
  const int32_t strip = Smaller(StripScratch::kRing / (3 * slots) / block * block, kRowChunk);
  const int32_t slotSize = 3 * strip;
  const int32_t kPlane = StripScratch::kPlane;
  for (int32_t x0 = 0; x0 < width; x0 += strip) {
    const int32_t count = Smaller(width - x0, strip);
    const int32_t padded = RoundUp(count, block);
    // The strip's columns that the horizontal pass leaves zero: before lo and from hi on.
    const int32_t lo = Smaller(Smaller(first > x0 ? first - x0 : 0, count), padded);
    const int32_t hi = last + 1 - x0 < lo ? lo : Smaller(last + 1 - x0, count);
    const bool whole = lo == 0 && hi == count;
    // Source row r lies in slot r % slots; rows 0 .. y1 - h + taps - 1 are needed.
    int32_t slot = 0;
    for (int32_t r = 0; r <= y1 - h + taps - 1; ++r) {
      if (r + kStripPrefetchRows < height)
        PrefetchPixels(source.Row(r + kStripPrefetchRows) + (x0 - h > 0 ? x0 - h : 0),
                       Smaller(count + taps - 1, width - (x0 - h > 0 ? x0 - h : 0)));
      double* ring = sc.ring + slot * slotSize;
      WidenClipped<V>(source.Row(r), width, x0 - h, count + taps - 1, padded + taps - 1, sc.planes,
                      sc.planes + kPlane, sc.planes + 2 * kPlane);
      if (kept == 0) {
        const double* rows[kConvolutionTaps];
        for (int32_t k = 0; k < taps; ++k) rows[k] = sc.planes + k;
        // A variant with V::kAlignedHorizontal sums the three planes its own way, from aligned loads.
        if constexpr (V::kAlignedHorizontal) {
          if (hw.inRange)
            V::template SumPlanesInterleaved<false, StripScratch::kPlane>(sc.planes, hw, count, ring);
          else
            V::template SumPlanesInterleaved<true, StripScratch::kPlane>(sc.planes, hw, count, ring);
        } else if (hw.inRange) {
          SumTapsInterleaved<V, false, StripScratch::kPlane>(rows, hSpread, taps, count, ring);
        } else {
          SumTapsInterleaved<V, true, StripScratch::kPlane>(rows, hSpread, taps, count, ring);
        }
        if (!whole) {
          const int32_t pair = 2 * V::kLanes;
          for (int32_t i = 0; i < count; ++i) {
            if (i >= lo && i < hi) continue;
            double* d = ring + 3 * (i - i % pair) + i % pair;
            d[0] = d[pair] = d[2 * pair] = 0.0;
          }
        }
      }
      for (int c = 0; c < 3 && kept != 0; ++c) {
        if (!ChannelFiltered(channels, c)) continue;
        const double* rows[kConvolutionTaps];
        for (int32_t k = 0; k < taps; ++k) rows[k] = sc.planes + c * kPlane + k;
        double* out = ring + c * strip;
        if (hw.inRange)
          SumTaps<H, false>(rows, hSpread, taps, count, out);
        else
          SumTaps<H, true>(rows, hSpread, taps, count, out);
        if (!whole) {
          for (int32_t i = 0; i < lo; ++i) out[i] = 0.0;
          for (int32_t i = hi; i < count; ++i) out[i] = 0.0;
        }
      }
      slot = slot + 1 < slots ? slot + 1 : 0;
      if (r < taps - 1) continue;
      // Output row y sums the ring's rows y - h .. y - h + taps - 1, the oldest of them in slot
      // `oldest`; the slot now next holds row y - h - 1 when the ring has a spare row.
      const int32_t y = r - (taps - 1) + h;
      const int32_t oldest = slots > taps ? (slot + 1 < slots ? slot + 1 : 0) : slot;
      uint32_t* t = target.Row(y) + x0;
      if (y + kStripPrefetchRows <= y1) PrefetchPixels(target.Row(y + kStripPrefetchRows) + x0, count);
      if constexpr (V::kRowPairs > 0) {
        // Rows y - 1 and y together once row y has all its rows; an odd last row alone below.
        const bool second = ((y - y0) & 1) != 0;
        if (kept == 0 && second) {
          const double* pairRows[kConvolutionTaps + 1];
          for (int32_t k = 0, s = slot; k <= taps; ++k, s = s + 1 < slots ? s + 1 : 0)
            pairRows[k] = sc.ring + s * slotSize;
          if (vw.inRange)
            V::template SumRowPairToPixels<false>(pairRows, vw.weight, taps, count, target.Row(y - 1) + x0, t);
          else
            V::template SumRowPairToPixels<true>(pairRows, vw.weight, taps, count, target.Row(y - 1) + x0, t);
          continue;
        }
        if (kept == 0 && y != y1) continue;
      }
      if (kept == 0) {  // the pixels straight from the sums
        const double* taprows[kConvolutionTaps];
        for (int32_t k = 0, s = oldest; k < taps; ++k, s = s + 1 < slots ? s + 1 : 0)
          taprows[k] = sc.ring + s * slotSize;
        if (vw.inRange)
          SumTapsToPixels<V, false>(taprows, vSpread, taps, count, t);
        else
          SumTapsToPixels<V, true>(taprows, vSpread, taps, count, t);
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        if (!ChannelFiltered(channels, c)) continue;
        const double* taprows[kConvolutionTaps];
        for (int32_t k = 0, s = oldest; k < taps; ++k, s = s + 1 < slots ? s + 1 : 0)
          taprows[k] = sc.ring + s * slotSize + c * strip;
        if (vw.inRange)
          SumTaps<V, false>(taprows, vSpread, taps, count, sc.bytes[c]);
        else
          SumTaps<V, true>(taprows, vSpread, taps, count, sc.bytes[c]);
      }
      const uint32_t* centre = source.Row(y) + x0;
      if (!whole && kept != 0) {
        for (int32_t i = 0; i < count; ++i) sc.centre[i] = i >= lo && i < hi ? centre[i] : 0;
        centre = sc.centre;
      }
      MergeChannels(sc.bytes[0], sc.bytes[1], sc.bytes[2], kept, centre, t, count);
    }
  }
}

// ---- entry points ----

template <class V>
bool Horizontal(const PixelRows& source, const double* weights, int32_t taps, uint32_t channels,
                const PixelRows& buffer) {
  if (!PassArgumentsValid(source, buffer, taps)) return false;
  PassWeights w;
  PreparePass(weights, taps, &w);
  HorizontalState<V> st;
  PrepareHorizontal<V>(w, channels, &st);
  for (int32_t y = 0; y < source.height; ++y) HorizontalRow<V>(st, source.Row(y), buffer.Row(y), source.width);
  return true;
}

template <class V>
bool Vertical(const PixelRows& buffer, const double* weights, int32_t taps, uint32_t channels,
              const PixelRows& target) {
  if (!PassArgumentsValid(buffer, target, taps)) return false;
  PassWeights w;
  PreparePass(weights, taps, &w);
  const RowWindow all = {buffer, buffer.height > 0 ? buffer.height : 1};
  VerticalRows<V>(all, w, channels, target, w.half, buffer.height - 2 * w.half);
  return true;
}

// The banded run keeps the horizontal results of about this many bytes of rows.
enum { kWindowBytes = 1 << 19, kMinBand = 16 };

template <class V>
bool Run(const PixelRows& source, const double* hor, const double* ver, int32_t taps, uint32_t channels,
         const PixelRows& buffer, const PixelRows& target) {
  if (!PassArgumentsValid(source, buffer, taps) || !PassArgumentsValid(source, target, taps)) return false;
  const int32_t h = taps / 2, last = source.height - 2 * h;
  if (last < h) return true;  // no row of the target is computed, and the buffer is not seen
  PassWeights hw, vw;
  PreparePass(hor, taps, &hw);
  PreparePass(ver, taps, &vw);
  if (!hw.exact && !vw.exact) {
    RunDoubleStrips<V>(source, hw, vw, channels, target);
    return true;
  }
  HorizontalState<V> st;
  PrepareHorizontal<V>(hw, channels, &st);
  // Bands of output rows; the window holds the horizontal results of a band's rows and the taps - 1
  // before them, in its rows modulo its height.
  int32_t band = kWindowBytes / 4 / (source.width > 0 ? source.width : 1) - (taps - 1);
  if (band < kMinBand) band = kMinBand;
  band = Smaller(band, last - h + 1);
  const RowWindow window = {buffer, band + taps - 1};
  int32_t next = 0;  // the next row of the horizontal pass
  for (int32_t y0 = h; y0 <= last; y0 += band) {
    const int32_t y1 = Smaller(y0 + band - 1, last);
    for (const int32_t needed = y1 - h + taps - 1; next <= needed; ++next)
      HorizontalRow<V>(st, source.Row(next), window.Row(next), source.width);
    VerticalRows<V>(window, vw, channels, target, y0, y1);
  }
  return true;
}

}  // namespace
