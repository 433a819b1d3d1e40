# The 32-bit Windows deliverables, the stand-in host and the tests that run under Wine.
# IEEE doubles without x87 precision or fused multiply-adds; realign the stack at every entry
# because the host calls in with only 4-byte alignment.
set(PLUGIN_FLAGS -msse2 -mfpmath=sse -ffp-contract=off -mstackrealign)
add_compile_options(${PLUGIN_FLAGS})
# Every DLL's link map (maps/<name>.map) tells the package which third-party code it carries.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,-Map=${CMAKE_BINARY_DIR}/maps/$<TARGET_PROPERTY:NAME>.map>")
# Where the plug-ins land: the folder users copy; another build folder may choose its own.
set(DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "Folder of the built plug-ins")
include(cmake/sources.cmake)

set(FRAME_SOURCES frame/services.cpp frame/entry.cpp frame/helpers.cpp)
# The QuickTime loader, linked only into the plug-ins that call QuickTime (picture and system), so
# that no other plug-in imports the registry and library functions it uses.
set(FRAME_QUICKTIME_SOURCES frame/quicktime.cpp)

# Plug-in code throws nothing and runs only on the host's thread, so its choose-once statics need
# no lock: the lock (__cxa_guard_acquire) would link the runtime's exception support and its
# emulated thread-local storage into every DLL that has one.
set(PLUGIN_ONLY_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

# The same source gives the same DLL bytes wherever it is built: no build folder in the objects, no
# member time stamps in archives (and no link time stamp or path-derived image base, see add_plugin).
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()

# What every DLL's version resource says besides its own name and description (cmake/version.rc.in).
set(YVK_PRODUCT_NAME "YVK plug-in collection")
set(YVK_COPYRIGHT "Copyright (C) 2027 The YVK plug-in collection authors")
enable_language(RC)

# The deliverables, in the order they are added, for the checks over all of them (cmake/release.cmake),
# and a target that builds just them: cmake --build <dir> --target plugins.
set_property(GLOBAL PROPERTY YVK_PLUGINS "")
add_custom_target(plugins)

# add_plugin(Name DESCRIPTION "what it adds" [FIXTURE] sources...): one DLL exporting only
# REALPluginMain, linked statically, with a version resource whose FileDescription is
# "Name: what it adds". A deliverable lands in DIST_DIR; a FIXTURE (a plug-in for the tests only) in
# the build folder's fixtures/.
function(add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 plugin "FIXTURE" "DESCRIPTION" "")
  if(NOT plugin_DESCRIPTION OR plugin_DESCRIPTION MATCHES "[\"\\]")
    message(FATAL_ERROR "add_plugin(${name}): DESCRIPTION must give a short line of what the plug-in adds, "
                        "without quotes or backslashes")
  endif()
  set(PLUGIN_NAME ${name})
  set(PLUGIN_DESCRIPTION ${plugin_DESCRIPTION})
  set(resource ${CMAKE_BINARY_DIR}/version/${name}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)

  # The linker's automatic image base comes from the output path, which differs between build
  # folders; this one comes from the name alone: 64 KiB steps from 0x60000000 up to 0x6FFF0000.
  string(SHA256 hash ${name})
  string(SUBSTRING ${hash} 0 3 step)
  math(EXPR base "0x60000000 + 0x${step} * 0x10000" OUTPUT_FORMAT HEXADECIMAL)

  add_library(${name} SHARED ${plugin_UNPARSED_ARGUMENTS} ${FRAME_SOURCES} ${resource})
  target_compile_options(${name} PRIVATE ${PLUGIN_ONLY_FLAGS} -Wall -Wextra -Wno-unused-parameter)
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at
                      -Wl,--exclude-all-symbols -Wl,--enable-stdcall-fixup -Wl,--no-insert-timestamp
                      -Wl,--image-base,${base})
  if(plugin_FIXTURE)
    set(folder ${CMAKE_BINARY_DIR}/fixtures)
  else()
    set(folder ${DIST_DIR})
    set_property(GLOBAL APPEND PROPERTY YVK_PLUGINS ${name})
    set_property(GLOBAL PROPERTY YVK_PLUGIN_DESCRIPTION_${name} "${name}: ${plugin_DESCRIPTION}")
    add_dependencies(plugins ${name})
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${folder} LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()

# The pure picture kernels, shared by the picture plug-in and its tests.
add_library(picture_kernels STATIC picture/kernels/support.cpp picture/kernels/cpu.cpp ${PICTURE_KERNEL_SOURCES})
target_compile_options(picture_kernels PRIVATE ${PLUGIN_ONLY_FLAGS})

add_plugin(YVKPicturePlugin
  DESCRIPTION "picture processing: turns, scaling, colour work, filters, palettes, screen capture"
  picture/registration.cpp
  picture/pixels.cpp
  ${PICTURE_GLUE_SOURCES}
  ${FRAME_QUICKTIME_SOURCES})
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
target_link_libraries(standin PUBLIC gdi32 user32)

add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The win32 thread model compilers (chosen for the plug-ins, see cmake/mingw-i686.cmake) have no
# std::mutex or std::condition_variable; GoogleTest uses them only in its Notification, which it lets
# a port replace: ours waits on a system event, and every user of GoogleTest sees it.
target_sources(gtest PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/gtest_notification.cpp)
target_compile_options(gtest PUBLIC -include ${CMAKE_SOURCE_DIR}/tests/support/gtest_notification.h)

set(WINE_RUN ${CMAKE_SOURCE_DIR}/tools/wine-run.sh)
# What a test under Wine runs with: the Wine prefix of this build folder, and its plug-in folder (the
# programs find ../../dist beside themselves otherwise, which misses a DIST_DIR chosen elsewhere).
set(WINE_TEST_ENV "WINE_BUILD_DIR=${CMAKE_BINARY_DIR}" "YVK_PLUGINS=Z:${DIST_DIR}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_RUN})

# One test executable per deliverable (plus the stand-in host's own), run under Wine.
function(add_wine_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE standin gtest gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(${name} quicktime_standin)
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  add_test(NAME ${name} COMMAND ${name})
  # A test that hangs fails after ten minutes instead of holding the whole run.
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${WINE_TEST_ENV}"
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
target_link_libraries(yvk PRIVATE standin ws2_32 version)
target_link_options(yvk PRIVATE -static -static-libgcc -static-libstdc++)
include(cmake/bench.cmake)
add_avx2_symbol_check(${CMAKE_NM})
