# This area of the picture plug-in: pure kernels (both builds), their native tests,
# the plug-in glue (Windows only) and the tests that run under Wine.
set(FILTERS_KERNELS
  picture/kernels/blend.cpp
  picture/kernels/matrix3d.cpp
  picture/kernels/lut3d.cpp
  picture/kernels/convolution.cpp
  picture/kernels/sepia.cpp
  picture/kernels/sepia_sse2.cpp
  picture/kernels/blend_sse2.cpp
  picture/kernels/matrix3d_sse2.cpp
  picture/kernels/lut3d_sse2.cpp
  picture/kernels/convolution_sse2.cpp
)
# Variants chosen at run time on processors with AVX2 (built with -mavx2).
set(FILTERS_AVX2_KERNELS
  picture/kernels/sepia_avx2.cpp
  picture/kernels/blend_avx2.cpp
  picture/kernels/matrix3d_avx2.cpp
  picture/kernels/lut3d_avx2.cpp
  picture/kernels/convolution_avx2.cpp
)
# Variants chosen at run time on processors with AVX-512 F, BW and VL; their flags are set here, per file.
set(FILTERS_AVX512_KERNELS
  picture/kernels/convolution_avx512.cpp
  picture/kernels/lut3d_avx512.cpp
)
set_source_files_properties(${FILTERS_AVX512_KERNELS} PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512bw;-mavx512vl")
list(APPEND FILTERS_KERNELS ${FILTERS_AVX512_KERNELS})
set(FILTERS_NATIVE_TESTS
  tests/native/blend_test.cpp
  tests/native/matrix3d_test.cpp
  tests/native/lut3d_test.cpp
  tests/native/convolution_test.cpp
  tests/native/sepia_test.cpp
  tests/native/convolution_variants_test.cpp
)
set(FILTERS_GLUE
  picture/blend.cpp
  picture/matrix3d.cpp
  picture/lut3d.cpp
  picture/convolution.cpp
  picture/sepia.cpp
)
# The kernel tests run under Wine too, so the 32-bit build of every variant is checked against the
# plain kernels there.
set(FILTERS_WINE_TESTS
  tests/picture/filters_test.cpp
  ${FILTERS_NATIVE_TESTS}
)
