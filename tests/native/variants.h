// What the comparisons of fast kernel variants with their plain kernels share: whether this processor
// runs the AVX2 and AVX-512 variants, and the list of fast variants of one kernel that it runs.
#pragma once
#include <vector>

namespace variants_test {

inline bool ProcessorHasAvx2() { return __builtin_cpu_supports("avx2"); }
// The AVX-512 variants use the F, BW and VL instructions.
inline bool ProcessorHasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}

template <typename F>
struct Variant {
  const char* name;
  F function;
};

// The variants this processor runs, without the plain one.
template <typename F>
std::vector<Variant<F>> Fast(F sse2, F avx2) {
  std::vector<Variant<F>> v = {{"SSE2", sse2}};
  if (ProcessorHasAvx2()) v.push_back({"AVX2", avx2});
  return v;
}

}  // namespace variants_test
