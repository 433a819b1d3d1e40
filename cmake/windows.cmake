# The 32-bit Windows deliverables, the stand-in host and the tests that run under Wine.
# IEEE doubles without x87 precision or fused multiply-adds; realign the stack at every entry
# because the host calls in with only 4-byte alignment.
set(PLUGIN_FLAGS -msse2 -mfpmath=sse -ffp-contract=off -mstackrealign)
add_compile_options(${PLUGIN_FLAGS})
# Where the plug-ins land: the folder users copy; another build folder may choose its own.
set(DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "Folder of the built plug-ins")
include(cmake/sources.cmake)

set(FRAME_SOURCES frame/services.cpp frame/entry.cpp frame/helpers.cpp)

# add_plugin(Name sources...): one DLL exporting only REALPluginMain, linked statically.
function(add_plugin name)
  add_library(${name} SHARED ${ARGN} ${FRAME_SOURCES})
  target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti -Wall -Wextra -Wno-unused-parameter)
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at
                      -Wl,--exclude-all-symbols -Wl,--enable-stdcall-fixup)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR} LIBRARY_OUTPUT_DIRECTORY ${DIST_DIR})
endfunction()

# The pure picture kernels, shared by the picture plug-in and its tests.
add_library(picture_kernels STATIC picture/kernels/support.cpp picture/kernels/cpu.cpp ${PICTURE_KERNEL_SOURCES})
target_compile_options(picture_kernels PRIVATE -fno-exceptions -fno-rtti)

add_plugin(YVKPicturePlugin
  picture/registration.cpp
  picture/pixels.cpp
  ${PICTURE_GLUE_SOURCES})
target_link_libraries(YVKPicturePlugin PRIVATE picture_kernels)

# The stand-in QuickTime for Windows that tests install into their Wine prefix.
add_library(quicktime_standin SHARED quicktime/standin.cpp)
target_link_options(quicktime_standin PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--exclude-all-symbols)
set_target_properties(quicktime_standin PROPERTIES PREFIX "" OUTPUT_NAME QuickTime SUFFIX .qts
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/quicktime)

# The stand-in host: a library for tests and tools.
add_library(standin STATIC
  host/host.cpp host/objects.cpp host/pictures.cpp host/registry.cpp
  host/call.S host/patch.cpp host/refusals.cpp)
target_include_directories(standin PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(standin PRIVATE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(standin PRIVATE PLUGIN_DIR="Z:${DIST_DIR}")
target_link_libraries(standin PUBLIC gdi32 user32)

add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(WINE_RUN ${CMAKE_SOURCE_DIR}/tools/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_RUN})

# One test executable per deliverable (plus the stand-in host's own), run under Wine.
function(add_wine_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE standin gtest gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QUICKTIME_DIR="Z:${CMAKE_BINARY_DIR}/quicktime")
  add_dependencies(${name} quicktime_standin)
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  add_test(NAME ${name} COMMAND ${name})
  # A test that hangs fails after ten minutes instead of holding the whole run.
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "WINE_BUILD_DIR=${CMAKE_BINARY_DIR}"
                       TIMEOUT 600)
endfunction()

add_test(NAME wine_start COMMAND ${WINE_RUN} --start)
add_test(NAME wine_stop COMMAND ${WINE_RUN} --stop)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "WINE_BUILD_DIR=${CMAKE_BINARY_DIR}")
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "WINE_BUILD_DIR=${CMAKE_BINARY_DIR}")

# The frame and pixel access linked into a test program of their own.
add_wine_test(frame_tests tests/frame/registration_test.cpp tests/frame/helpers_test.cpp tests/frame/pixels_test.cpp
  ${FRAME_SOURCES} picture/pixels.cpp)

add_wine_test(host_tests tests/host/host_test.cpp tests/host/patch_test.cpp)
add_dependencies(host_tests YVKPicturePlugin)
add_wine_test(picture_tests tests/picture/pixels_test.cpp tests/picture/registration_test.cpp ${PICTURE_WINE_TESTS})
target_link_libraries(picture_tests PRIVATE picture_kernels)
add_dependencies(picture_tests YVKPicturePlugin)

# The command-line tool: inspector and image demonstrations on the stand-in host.
add_executable(yvk tools/yvk.cpp)
target_include_directories(yvk SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(yvk PRIVATE standin ws2_32)
target_link_options(yvk PRIVATE -static -static-libgcc -static-libstdc++)
include(cmake/bench.cmake)
add_avx2_symbol_check(${CMAKE_NM})
