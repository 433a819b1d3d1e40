# Pure code that builds for both toolchains, listed by area. Each area file sets
# <AREA>_KERNELS (sources under picture/kernels/) and <AREA>_NATIVE_TESTS (tests under tests/native/).
include(cmake/geometry.cmake)
include(cmake/filters.cmake)
include(cmake/data.cmake)
include(cmake/screen.cmake)
set(PICTURE_KERNEL_SOURCES ${GEOMETRY_KERNELS} ${FILTERS_KERNELS} ${DATA_KERNELS} ${SCREEN_KERNELS})
set(NATIVE_TEST_SOURCES ${GEOMETRY_NATIVE_TESTS} ${FILTERS_NATIVE_TESTS} ${DATA_NATIVE_TESTS} ${SCREEN_NATIVE_TESTS})
set(PICTURE_GLUE_SOURCES ${GEOMETRY_GLUE} ${FILTERS_GLUE} ${DATA_GLUE} ${SCREEN_GLUE})
set(PICTURE_WINE_TESTS ${GEOMETRY_WINE_TESTS} ${FILTERS_WINE_TESTS} ${DATA_WINE_TESTS} ${SCREEN_WINE_TESTS})

# Kernel variants that need AVX2 (chosen at run time, see picture/kernels/cpu.h): each area lists its
# own in <AREA>_AVX2_KERNELS. They keep -ffp-contract=off like every file, so no fused multiply-add.
set(PICTURE_AVX2_SOURCES ${GEOMETRY_AVX2_KERNELS} ${FILTERS_AVX2_KERNELS} ${DATA_AVX2_KERNELS} ${SCREEN_AVX2_KERNELS})
set_source_files_properties(${PICTURE_AVX2_SOURCES} PROPERTIES COMPILE_OPTIONS "-mavx2")
list(APPEND PICTURE_KERNEL_SOURCES ${PICTURE_AVX2_SOURCES})

# add_avx2_symbol_check(nm): a test that the AVX2 objects export only their *_AVX2 entry points.
function(add_avx2_symbol_check nm)
  add_test(NAME avx2_symbols
           COMMAND ${CMAKE_SOURCE_DIR}/tools/check-avx2-symbols.sh ${nm} $<TARGET_OBJECTS:picture_kernels>)
endfunction()
