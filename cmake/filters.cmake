# This area of the picture plug-in: pure kernels (both builds), their native tests,
# the plug-in glue (Windows only) and the tests that run under Wine.
set(FILTERS_KERNELS
  picture/kernels/blend.cpp
  picture/kernels/matrix3d.cpp
  picture/kernels/lut3d.cpp
  picture/kernels/convolution.cpp
  picture/kernels/sepia.cpp
)
set(FILTERS_NATIVE_TESTS
  tests/native/blend_test.cpp
  tests/native/matrix3d_test.cpp
  tests/native/lut3d_test.cpp
  tests/native/convolution_test.cpp
  tests/native/sepia_test.cpp
)
set(FILTERS_GLUE
  picture/blend.cpp
  picture/matrix3d.cpp
  picture/lut3d.cpp
  picture/convolution.cpp
  picture/sepia.cpp
)
set(FILTERS_WINE_TESTS
  tests/picture/filters_test.cpp
)
