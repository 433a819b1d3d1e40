# The yvk tool's script runner and reference: sources, the generated table of descriptions, and tests.
# The scanner and parser are pure code, so they are also tested natively under the sanitizers and fuzzed.
set(SCRIPT_PARSER_SOURCES tools/script/parse.cpp)
set(SCRIPT_RUNNER_SOURCES tools/script/run.cpp tools/images.cpp)

if(WIN32)
  # Several plug-ins loaded at once, for scripts that use more than one.
  target_sources(standin PRIVATE host/script_api.cpp)

  # One table of descriptions from every tools/reference/<Deliverable>.inc: a new file joins at the next build.
  file(GLOB REFERENCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/reference/*.inc)
  set(REFERENCE_ROWS "")
  foreach(file ${REFERENCE_FILES})
    string(APPEND REFERENCE_ROWS "#include \"${file}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/reference_rows.inc CONTENT "${REFERENCE_ROWS}")

  target_sources(yvk PRIVATE ${SCRIPT_PARSER_SOURCES} ${SCRIPT_RUNNER_SOURCES} tools/reference.cpp tools/clock.cpp)
  target_include_directories(yvk PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  set_source_files_properties(tools/yvk.cpp tools/reference.cpp tools/clock.cpp ${SCRIPT_PARSER_SOURCES} ${SCRIPT_RUNNER_SOURCES}
                              host/script_api.cpp PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wno-unused-parameter")

  # A plug-in with every kind of registration, for the tests only (kept out of dist/).
  add_plugin(ScriptFixturePlugin DESCRIPTION "test fixture with every kind of registration" FIXTURE
             tests/tools/fixture_plugin.cpp)
  target_include_directories(ScriptFixturePlugin PRIVATE ${CMAKE_SOURCE_DIR})

  # A plug-in with a version resource and nothing else, for reading versions back (also kept out of dist/).
  set(VERSIONED_FIXTURE_RES ${CMAKE_BINARY_DIR}/fixtures/versioned_fixture.res.obj)
  add_custom_command(OUTPUT ${VERSIONED_FIXTURE_RES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fixtures
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_SOURCE_DIR}/tests/tools/versioned_fixture.rc -o ${VERSIONED_FIXTURE_RES}
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/tools/versioned_fixture.rc VERBATIM)
  add_library(VersionedFixture SHARED tests/tools/versioned_fixture.cpp ${VERSIONED_FIXTURE_RES})
  target_link_options(VersionedFixture PRIVATE -static -static-libgcc -Wl,--kill-at)
  set_target_properties(VersionedFixture PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fixtures)

  # Scripts with their expected output and errors, run against the picture plug-in and the fixture plug-in.
  add_wine_test(tools_tests tests/tools/script_test.cpp tests/tools/plugins_test.cpp
                ${SCRIPT_PARSER_SOURCES} ${SCRIPT_RUNNER_SOURCES})
  target_include_directories(tools_tests SYSTEM PRIVATE /usr/include/stb)
  add_dependencies(tools_tests YVKPicturePlugin ScriptFixturePlugin)

  # The release zip from a copy of dist/: alike twice, sums, every DLL loaded from the unpacked folder,
  # refusals. The README's plug-in table matches what the DLLs register and import.
  add_test(NAME package COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/package_check.sh ${WINE_RUN} $<TARGET_FILE:yvk>
           ${DIST_DIR} ${CMAKE_BINARY_DIR}/maps ${CMAKE_BINARY_DIR}/package)
  add_test(NAME readme_table COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/readme_table_check.sh ${WINE_RUN}
           $<TARGET_FILE:yvk> ${DIST_DIR} ${CMAKE_BINARY_DIR}/readme_reference.md)
  set_tests_properties(package readme_table PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "${WINE_TEST_ENV}" TIMEOUT 600)

  # Every examples/*.bas prints its .out; the committed reference matches what the DLLs register; the verbs
  # keep their exit codes.
  add_test(NAME examples COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/examples.sh ${WINE_RUN} $<TARGET_FILE:yvk>
           ${CMAKE_SOURCE_DIR}/examples ${CMAKE_BINARY_DIR}/examples)
  add_test(NAME reference_check COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/reference_check.sh ${WINE_RUN}
           $<TARGET_FILE:yvk> ${CMAKE_SOURCE_DIR}/docs/reference.md ${CMAKE_BINARY_DIR}/reference.md)
  add_test(NAME yvk_cli COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/cli.sh ${WINE_RUN} $<TARGET_FILE:yvk> ${CMAKE_BINARY_DIR}/cli
           Z:${CMAKE_BINARY_DIR}/fixtures/ScriptFixturePlugin.dll)
  # A copy of the tree finds its own DLLs, and its build script replaces the copied build folder.
  add_test(NAME relocate COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/relocate.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
           ${DIST_DIR} ${CMAKE_BINARY_DIR}/relocate)
  # A run that waits on a box nobody answers fails after ten minutes instead of holding the whole run.
  set_tests_properties(examples reference_check yvk_cli relocate PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "${WINE_TEST_ENV}" TIMEOUT 600)

  # The soak driver of tools/soak.sh: every plug-in's main operations in a loop, the process's handle,
  # GDI, USER and memory counts and the host's live objects sampled; a 20-second run is a test.
  add_executable(soak tools/soak.cpp)
  target_link_libraries(soak PRIVATE standin ws2_32 psapi ntdll)
  target_compile_options(soak PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_link_options(soak PRIVATE -static -static-libgcc -static-libstdc++)
  add_dependencies(soak YVKPicturePlugin YVKResPlugin YVKMainPlugin YVKLargeStreamPlugin YVKRamStreamPlugin
                   YVKDirectorySizePlugin YVKIconPlugin YVKLookupPlugin YVKRectPlugin YVKFontPlugin YVKMenuPlugin)
  add_test(NAME soak COMMAND sh ${CMAKE_SOURCE_DIR}/tools/soak.sh --seconds 20 --no-build)
  # The same run with counts made to grow on purpose must fail and name each of them.
  add_test(NAME soak_leaks COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/soak_leaks.sh ${CMAKE_SOURCE_DIR}/tools/soak.sh)
  # Both fail on growth, never on the time taken; the limit only stops a hang.
  set_tests_properties(soak soak_leaks PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "${WINE_TEST_ENV}" TIMEOUT 600)
else()
  add_executable(tools_native_tests tests/tools/native/parse_test.cpp ${SCRIPT_PARSER_SOURCES})
  target_include_directories(tools_native_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(tools_native_tests PRIVATE gtest gtest_main)
  add_test(NAME tools_native_tests COMMAND tools_native_tests)

  # The fuzz target's seed corpus replayed as a plain program under GCC's sanitizers.
  add_executable(script_fuzz_replay tests/tools/fuzz/script_fuzz.cpp tests/support/replay_main.cpp ${SCRIPT_PARSER_SOURCES})
  target_include_directories(script_fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR})
  file(GLOB SCRIPT_CORPUS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tools/fuzz/corpus/*)
  add_test(NAME script_fuzz_replay COMMAND script_fuzz_replay ${SCRIPT_CORPUS})

  # A libFuzzer target for the script parser (clang++; the native build uses GCC), run for a bounded
  # time over the seed corpus; new inputs go to a scratch corpus in the build folder.
  find_program(SCRIPT_FUZZ_CXX NAMES clang++-14 clang++)
  if(SCRIPT_FUZZ_CXX)
    set(SCRIPT_FUZZ ${CMAKE_BINARY_DIR}/fuzz/script_fuzz)
    set(SCRIPT_FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/tests/tools/fuzz/script_fuzz.cpp ${CMAKE_SOURCE_DIR}/tools/script/parse.cpp)
    add_custom_command(OUTPUT ${SCRIPT_FUZZ}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
      COMMAND ${SCRIPT_FUZZ_CXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
              -I${CMAKE_SOURCE_DIR} ${SCRIPT_FUZZ_SOURCES} -o ${SCRIPT_FUZZ}
      DEPENDS ${SCRIPT_FUZZ_SOURCES} ${CMAKE_SOURCE_DIR}/tools/script/parse.h
      COMMENT "Building the script parser fuzz target with clang++"
      VERBATIM)
    add_custom_target(script_fuzz ALL DEPENDS ${SCRIPT_FUZZ})
    set(SCRIPT_FUZZ_SCRATCH ${CMAKE_BINARY_DIR}/fuzz/script_corpus)
    add_test(NAME script_fuzz
      COMMAND sh -c "mkdir -p \"$1\" && exec \"$0\" -max_total_time=20 -runs=5000000 -max_len=8192 -timeout=10 \"$1\" \"$2\""
              ${SCRIPT_FUZZ} ${SCRIPT_FUZZ_SCRATCH} ${CMAKE_SOURCE_DIR}/tests/tools/fuzz/corpus)
  endif()
endif()
