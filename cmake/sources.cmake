# Pure code that builds for both toolchains, listed by area. Each area file sets
# <AREA>_KERNELS (sources under picture/kernels/) and <AREA>_NATIVE_TESTS (tests under tests/native/).
include(cmake/geometry.cmake)
include(cmake/filters.cmake)
include(cmake/data.cmake)
set(PICTURE_KERNEL_SOURCES ${GEOMETRY_KERNELS} ${FILTERS_KERNELS} ${DATA_KERNELS})
set(NATIVE_TEST_SOURCES ${GEOMETRY_NATIVE_TESTS} ${FILTERS_NATIVE_TESTS} ${DATA_NATIVE_TESTS})
set(PICTURE_GLUE_SOURCES ${GEOMETRY_GLUE} ${FILTERS_GLUE} ${DATA_GLUE})
set(PICTURE_WINE_TESTS ${GEOMETRY_WINE_TESTS} ${FILTERS_WINE_TESTS} ${DATA_WINE_TESTS})
