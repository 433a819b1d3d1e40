# This area of the picture plug-in: pure kernels (both builds), their native tests,
# the plug-in glue (Windows only) and the tests that run under Wine.
set(DATA_KERNELS
  picture/kernels/memoryblock.cpp
  picture/kernels/ppic.cpp
  picture/kernels/statistics.cpp
  picture/kernels/statistics_sse2.cpp
  picture/kernels/minmax.cpp
  picture/kernels/minmax_sse2.cpp
)
set(DATA_AVX2_KERNELS
  picture/kernels/statistics_avx2.cpp
  picture/kernels/minmax_avx2.cpp
)
set(DATA_NATIVE_TESTS
  tests/native/memoryblock_test.cpp
  tests/native/ppic_test.cpp
  tests/native/statistics_test.cpp
  tests/native/minmax_test.cpp
  tests/native/data_variants_test.cpp
)
set(DATA_GLUE
  picture/memoryblock.cpp
  picture/ppic.cpp
  picture/statistics.cpp
  picture/minmax.cpp
)
# The variant comparisons also run in the Windows build, where the kernels are 32-bit code.
set(DATA_WINE_TESTS
  tests/picture/data_test.cpp
  tests/native/data_variants_test.cpp
)

# A libFuzzer target for the PPIC reader, built directly with clang++ (the native build uses GCC), and a
# bounded run of it over the seed corpus. New inputs go to a scratch corpus in the build folder.
if(NOT WIN32)
  find_program(DATA_FUZZ_CXX NAMES clang++-14 clang++)
  if(DATA_FUZZ_CXX)
    set(PPIC_FUZZ ${CMAKE_BINARY_DIR}/fuzz/ppic_fuzz)
    set(PPIC_FUZZ_SOURCES
      ${CMAKE_SOURCE_DIR}/tests/fuzz/ppic_fuzz.cpp
      ${CMAKE_SOURCE_DIR}/picture/kernels/ppic.cpp
      ${CMAKE_SOURCE_DIR}/picture/kernels/memoryblock.cpp
      ${CMAKE_SOURCE_DIR}/picture/kernels/support.cpp)
    add_custom_command(OUTPUT ${PPIC_FUZZ}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
      COMMAND ${DATA_FUZZ_CXX} -std=c++17 -g -O1 -ffp-contract=off
              -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
              -I${CMAKE_SOURCE_DIR} ${PPIC_FUZZ_SOURCES} -o ${PPIC_FUZZ}
      DEPENDS ${PPIC_FUZZ_SOURCES}
              ${CMAKE_SOURCE_DIR}/picture/kernels/ppic.h
              ${CMAKE_SOURCE_DIR}/picture/kernels/memoryblock.h
              ${CMAKE_SOURCE_DIR}/picture/kernels/support.h
              ${CMAKE_SOURCE_DIR}/picture/rows.h
      COMMENT "Building the PPIC reader fuzz target with clang++"
      VERBATIM)
    add_custom_target(ppic_fuzz ALL DEPENDS ${PPIC_FUZZ})
    set(PPIC_FUZZ_SCRATCH ${CMAKE_BINARY_DIR}/fuzz/corpus)
    add_test(NAME ppic_fuzz
      COMMAND sh -c "mkdir -p \"$1\" && exec \"$0\" -max_total_time=20 -runs=5000000 -max_len=4096 -timeout=10 \"$1\" \"$2\""
              ${PPIC_FUZZ} ${PPIC_FUZZ_SCRATCH} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus)
  endif()
endif()
