# This area of the picture plug-in: pure kernels (both builds), their native tests,
# the plug-in glue (Windows only) and the tests that run under Wine.
set(SCREEN_KERNELS
  picture/kernels/dib.cpp
  picture/kernels/palette.cpp
)
set(SCREEN_NATIVE_TESTS
  tests/native/dib_test.cpp
  tests/native/palette_test.cpp
)
set(SCREEN_GLUE
  picture/screen.cpp
  picture/palette.cpp
)
set(SCREEN_WINE_TESTS
  tests/picture/screen_test.cpp
)
