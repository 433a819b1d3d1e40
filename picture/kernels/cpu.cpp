#include "cpu.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>

namespace {
uint64_t ReadXcr0() {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

CpuFeatures Detect() {
  CpuFeatures f = {false, false, false};
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  f.sse2 = (d & bit_SSE2) != 0;
  bool osxsave = (c & bit_OSXSAVE) != 0, avx = (c & bit_AVX) != 0;
  // The system must save the XMM and YMM state (XCR0 bits 1 and 2).
  const uint64_t xcr0 = osxsave ? ReadXcr0() : 0;
  bool osAvx = osxsave && avx && (xcr0 & 6) == 6;
  if (osAvx && __get_cpuid_max(0, 0) >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    f.avx2 = (b & bit_AVX2) != 0;
    // AVX-512 also needs the opmask and both halves of the ZMM state saved (XCR0 bits 5, 6 and 7).
    const unsigned avx512 = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
    f.avx512 = f.avx2 && (b & avx512) == avx512 && (xcr0 & 0xE6) == 0xE6;
  }
  return f;
}
}  // namespace
#else
namespace {
CpuFeatures Detect() { return CpuFeatures{false, false, false}; }
}  // namespace
#endif

const CpuFeatures& KernelFeatures() {
  static const CpuFeatures features = [] {
    const char* plain = getenv("YVK_PLAIN_KERNELS");
    if (plain && *plain && strcmp(plain, "0") != 0) return CpuFeatures{false, false, false};
    return Detect();
  }();
  return features;
}
