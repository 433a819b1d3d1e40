# This area of the picture plug-in: pure kernels (both builds), their native tests,
# the plug-in glue (Windows only) and the tests that run under Wine.
set(GEOMETRY_KERNELS
  picture/kernels/geometry.cpp
  picture/kernels/geometry_sse2.cpp
  picture/kernels/adjust.cpp
  picture/kernels/adjust_sse2.cpp
  picture/kernels/matrix.cpp
  picture/kernels/matrix_sse2.cpp
)
set(GEOMETRY_AVX2_KERNELS
  picture/kernels/geometry_avx2.cpp
  picture/kernels/adjust_avx2.cpp
  picture/kernels/matrix_avx2.cpp
)
set(GEOMETRY_NATIVE_TESTS
  tests/native/geometry_test.cpp
  tests/native/geometry_variants_test.cpp
  tests/native/adjust_test.cpp
  tests/native/adjust_variants_test.cpp
  tests/native/matrix_test.cpp
  tests/native/matrix_variants_test.cpp
)
set(GEOMETRY_GLUE
  picture/geometry.cpp
  picture/adjust.cpp
  picture/matrix.cpp
)
# The variant comparisons also run in the Windows build, where the kernels are 32-bit code.
set(GEOMETRY_WINE_TESTS
  tests/picture/geometry_test.cpp
  tests/picture/adjust_test.cpp
  tests/picture/matrix_test.cpp
  tests/native/geometry_variants_test.cpp
  tests/native/adjust_variants_test.cpp
  tests/native/matrix_variants_test.cpp
)
