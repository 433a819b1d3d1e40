#include "byte_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint8_t LowerAscii(uint8_t b) { return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + ('a' - 'A')) : b; }

uint32_t RotateLeft(uint32_t x, uint32_t r) {
  r &= 31;
  return r ? (x << r) | (x >> (32 - r)) : x;
}

// The lanes folded by position mod 32 (the SIMD part for whole 32-byte blocks, the rest byte by byte).
void FoldLanes(const uint8_t* bytes, size_t n, uint8_t lanes[32]) {
  size_t i = 0;
#if defined(__SSE2__)
  // lower(b) = b XOR (0x20 where b is a capital), and AND distributes over XOR: fold the bytes and
  // the capital masks apart and apply the case bit once at the end. A capital plus 0x3F lands in
  // -128..-103 as a signed byte, and nothing else does.
  const __m128i bias = _mm_set1_epi8(0x3F);
  const __m128i limit = _mm_set1_epi8(-102);
  __m128i x0 = _mm_setzero_si128(), x1 = x0, m0 = x0, m1 = x0;
  for (; i + 32 <= n; i += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16));
    x0 = _mm_xor_si128(x0, a);
    x1 = _mm_xor_si128(x1, b);
    m0 = _mm_xor_si128(m0, _mm_cmpgt_epi8(limit, _mm_add_epi8(a, bias)));
    m1 = _mm_xor_si128(m1, _mm_cmpgt_epi8(limit, _mm_add_epi8(b, bias)));
  }
  const __m128i caseBit = _mm_set1_epi8(0x20);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(x0, _mm_and_si128(m0, caseBit)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 16), _mm_xor_si128(x1, _mm_and_si128(m1, caseBit)));
#else
  for (int j = 0; j < 32; ++j) lanes[j] = 0;
#endif
  for (; i < n; ++i) lanes[i & 31] ^= LowerAscii(bytes[i]);
}

}  // namespace

uint32_t Hash32_C(const uint8_t* bytes, size_t n) {
  uint32_t h = static_cast<uint32_t>(n) + 1;
  for (size_t i = 0; i < n; ++i) h = LowerAscii(bytes[i]) ^ RotateLeft(h, 3);
  return h;
}

uint32_t Hash32(const uint8_t* bytes, size_t n) {
  uint8_t lanes[32];
  FoldLanes(bytes, n, lanes);
  // Only n mod 32 matters for the rotations, so 32-bit arithmetic that wraps is exact.
  const uint32_t count = static_cast<uint32_t>(n);
  uint32_t h = RotateLeft(count + 1, 3 * count);
  for (uint32_t j = 0; j < 32; ++j) h ^= RotateLeft(lanes[j], 3 * (count - 1 - j));
  return h;
}

void XorWholeWords_C(uint8_t* bytes, size_t n, uint8_t v) {
  for (size_t i = 0; i < n / 4 * 4; ++i) bytes[i] ^= v;
}

void XorWholeWords(uint8_t* bytes, size_t n, uint8_t v) {
  const size_t end = n / 4 * 4;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(v));
  for (; i + 64 <= end; i += 64) {
    __m128i* p = reinterpret_cast<__m128i*>(bytes + i);
    const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
    const __m128i c = _mm_loadu_si128(p + 2), d = _mm_loadu_si128(p + 3);
    _mm_storeu_si128(p, _mm_xor_si128(a, pattern));
    _mm_storeu_si128(p + 1, _mm_xor_si128(b, pattern));
    _mm_storeu_si128(p + 2, _mm_xor_si128(c, pattern));
    _mm_storeu_si128(p + 3, _mm_xor_si128(d, pattern));
  }
  for (; i + 16 <= end; i += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(bytes + i);
    _mm_storeu_si128(p, _mm_xor_si128(_mm_loadu_si128(p), pattern));
  }
#endif
  for (; i < end; ++i) bytes[i] ^= v;
}
