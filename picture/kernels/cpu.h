// Which kernel variants this processor and system can run, decided once.
#pragma once

struct CpuFeatures {
  bool sse2;
  bool avx2;    // the processor has AVX2 and the system saves the AVX state
  bool avx512;  // the processor has AVX-512 F, BW and VL and the system saves the mask and ZMM state too
};

// The features to use: all false when the environment variable YVK_PLAIN_KERNELS is set (to anything
// but "0"), so the plain kernels can be compared with the fast ones on the same pictures. The switch
// changes speed, never a result.
const CpuFeatures& KernelFeatures();
