# Native build of the pure code, with the address and undefined-behaviour sanitizers.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -ffp-contract=off -g)
add_link_options(-fsanitize=address,undefined)
include(cmake/sources.cmake)
add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(picture_kernels STATIC picture/kernels/support.cpp picture/kernels/cpu.cpp ${PICTURE_KERNEL_SOURCES})
target_include_directories(picture_kernels PUBLIC ${CMAKE_SOURCE_DIR})

if(NATIVE_TEST_SOURCES)
  add_executable(native_tests ${NATIVE_TEST_SOURCES})
  target_link_libraries(native_tests PRIVATE picture_kernels gtest gtest_main)
  add_test(NAME native_tests COMMAND native_tests)
endif()
add_avx2_symbol_check(${CMAKE_NM})

# No deliverable's folder includes another deliverable's code; the check's own cases run on a small
# tree it writes into the build folder.
add_test(NAME include_check COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check-includes.sh ${CMAKE_SOURCE_DIR})
add_test(NAME include_check_cases COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/include_check.sh
         ${CMAKE_SOURCE_DIR}/tools/check-includes.sh ${CMAKE_BINARY_DIR}/include_check)

# The version file's reader refuses a missing or malformed VERSION, naming the file and the form.
find_program(PYTHON3 python3 REQUIRED)
add_test(NAME version_file COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/release/version_file_test.py ${CMAKE_COMMAND}
         ${CMAKE_SOURCE_DIR}/cmake/version.cmake)
# The rule the Windows configuration applies to every plug-in's sources: none of another deliverable.
add_test(NAME foreign_sources COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/release/foreign_sources_test.py
         ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR}/cmake/foreign_sources.cmake)
