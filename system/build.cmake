# YVKMainPlugin: system utilities. The style decoders are pure and also build natively, with their
# own tests and fuzz targets; the rest is plug-in glue tested under Wine.
set(SYSTEM_PURE_SOURCES system/style_decode.cpp system/byte_ops.cpp)

if(WIN32)
  add_plugin(YVKMainPlugin
    DESCRIPTION "system utilities: strings, text styles, sound, keys, time zone, volumes, standard streams"
    system/registration.cpp
    system/strings.cpp
    system/string_memoryblock.cpp
    system/style_data.cpp
    ${SYSTEM_PURE_SOURCES}
    system/sound.cpp
    system/keys.cpp
    system/timezone.cpp
    system/volumes.cpp
    system/streams.cpp
    system/misc.cpp
    ${FRAME_QUICKTIME_SOURCES}
  )
  target_link_libraries(YVKMainPlugin PRIVATE winmm)

  add_wine_test(system_tests
    tests/system/registration_test.cpp
    tests/system/strings_test.cpp
    tests/system/style_data_test.cpp)
  add_dependencies(system_tests YVKMainPlugin)

  # Sound, key codes, time zone, volumes, standard streams and the rest, with system functions replaced
  # where Wine cannot give the behaviour. The streams run in a child process with pipes.
  add_wine_test(system_platform_tests
    tests/system/platform_sound_test.cpp
    tests/system/platform_keys_test.cpp
    tests/system/platform_timezone_test.cpp
    tests/system/platform_volumes_test.cpp
    tests/system/platform_streams_test.cpp
    tests/system/platform_misc_test.cpp)
  add_executable(system_stdio_child tests/system/stdio_child.cpp)
  target_link_libraries(system_stdio_child PRIVATE standin)
  target_link_options(system_stdio_child PRIVATE -static -static-libgcc -static-libstdc++)
  add_dependencies(system_platform_tests YVKMainPlugin system_stdio_child)

  # The string, stream and style rows timed under Wine beside the same work done without the plug-ins
  # (tools/bench-utilities.sh runs it).
  add_executable(utilities_bench bench/utilities_bench.cpp)
  target_link_libraries(utilities_bench PRIVATE standin)
  target_compile_options(utilities_bench PRIVATE -Wall -Wextra)
  target_link_options(utilities_bench PRIVATE -static -static-libgcc -static-libstdc++)
  add_dependencies(utilities_bench YVKMainPlugin YVKLargeStreamPlugin YVKRamStreamPlugin)
else()
  add_executable(system_native_tests
    tests/system/native/style_decode_test.cpp
    tests/system/native/conversions_test.cpp
    tests/system/native/byte_ops_test.cpp
    ${SYSTEM_PURE_SOURCES})
  target_include_directories(system_native_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(system_native_tests PRIVATE gtest gtest_main)
  add_test(NAME system_native_tests COMMAND system_native_tests)
  # The saturating conversions are checked with casts that trap where they would overflow.
  set_source_files_properties(tests/system/native/conversions_test.cpp PROPERTIES COMPILE_OPTIONS
                              -fsanitize=float-cast-overflow)

  # Each decoder has a fuzz target over a seed corpus in tests/system/fuzz/<name>_corpus: replayed by a
  # plain program built here (under the sanitizers), and run for a bounded time with libFuzzer where
  # clang++ is at hand. New inputs go to a scratch corpus in the build folder.
  find_program(SYSTEM_FUZZ_CXX NAMES clang++-14 clang++)
  function(add_style_fuzz name)
    set(sources ${CMAKE_SOURCE_DIR}/tests/system/fuzz/${name}_fuzz.cpp ${CMAKE_SOURCE_DIR}/system/style_decode.cpp)
    set(corpus ${CMAKE_SOURCE_DIR}/tests/system/fuzz/${name}_corpus)
    add_executable(${name}_replay ${sources} tests/support/replay_main.cpp)
    target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
    file(GLOB seeds ${corpus}/*)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${seeds})
    if(SYSTEM_FUZZ_CXX)
      set(target ${CMAKE_BINARY_DIR}/fuzz/${name}_fuzz)
      add_custom_command(OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
        COMMAND ${SYSTEM_FUZZ_CXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
                -I${CMAKE_SOURCE_DIR} ${sources} -o ${target}
        DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/system/style_decode.h ${CMAKE_SOURCE_DIR}/tests/system/fuzz/fuzz_input.h
        COMMENT "Building the ${name} style decoder fuzz target with clang++"
        VERBATIM)
      add_custom_target(${name}_fuzz ALL DEPENDS ${target})
      set(scratch ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus)
      add_test(NAME ${name}_fuzz
        COMMAND sh -c "mkdir -p \"$1\" && exec \"$0\" -max_total_time=15 -runs=3000000 -max_len=2048 -timeout=10 \"$1\" \"$2\""
                ${target} ${scratch} ${corpus})
    endif()
  endfunction()
  add_style_fuzz(mac_style)
  add_style_fuzz(win_style)
endif()
