# This area of the picture plug-in: pure kernels (both builds), their native tests,
# the plug-in glue (Windows only) and the tests that run under Wine.
set(GEOMETRY_KERNELS
  picture/kernels/geometry.cpp
  picture/kernels/adjust.cpp
  picture/kernels/matrix.cpp
)
set(GEOMETRY_NATIVE_TESTS
  tests/native/geometry_test.cpp
  tests/native/adjust_test.cpp
  tests/native/matrix_test.cpp
)
set(GEOMETRY_GLUE
  picture/geometry.cpp
  picture/adjust.cpp
  picture/matrix.cpp
)
set(GEOMETRY_WINE_TESTS
  tests/picture/geometry_test.cpp
  tests/picture/adjust_test.cpp
  tests/picture/matrix_test.cpp
)
