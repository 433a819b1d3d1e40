# The generic sweep over every registered method of every plug-in (tests/sweep). It takes a few
# seconds in all, so it is one CTest test: one per plug-in would spend more on starting Wine programs.
add_executable(sweep_tests tests/sweep/sweep_test.cpp tests/sweep/recipes.cpp tests/sweep/substitutes.cpp
               tools/reference.cpp)
target_link_libraries(sweep_tests PRIVATE standin gtest gtest_main winmm ws2_32)
set_source_files_properties(tests/sweep/sweep_test.cpp tests/sweep/recipes.cpp tests/sweep/substitutes.cpp
                            PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wno-unused-parameter")
target_include_directories(sweep_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(sweep_tests PRIVATE QUICKTIME_DIR="Z:${CMAKE_BINARY_DIR}/quicktime")
target_link_options(sweep_tests PRIVATE -static -static-libgcc -static-libstdc++)
add_dependencies(sweep_tests quicktime_standin YVKPicturePlugin YVKResPlugin YVKMainPlugin YVKLargeStreamPlugin
                 YVKRamStreamPlugin YVKDirectorySizePlugin YVKIconPlugin YVKLookupPlugin YVKRectPlugin YVKFontPlugin
                 YVKMenuPlugin)
add_test(NAME sweep_tests COMMAND sweep_tests)
# A call that hangs ends the program after 20 s (its watchdog); this limit only backs that up.
set_tests_properties(sweep_tests PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "WINE_BUILD_DIR=${CMAKE_BINARY_DIR}"
                     TIMEOUT 600)
