# The generic sweep over every registered method of every plug-in (tests/sweep), one CTest test per
# deliverable so that parallel runs share the work.
add_executable(sweep_tests tests/sweep/sweep_test.cpp tests/sweep/recipes.cpp tests/sweep/substitutes.cpp
               tools/reference.cpp)
target_link_libraries(sweep_tests PRIVATE standin gtest gtest_main winmm ws2_32)
target_include_directories(sweep_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(sweep_tests PRIVATE QUICKTIME_DIR="Z:${CMAKE_BINARY_DIR}/quicktime")
target_link_options(sweep_tests PRIVATE -static -static-libgcc -static-libstdc++)
add_dependencies(sweep_tests quicktime_standin)
foreach(deliverable YVKPicturePlugin YVKResPlugin YVKMainPlugin YVKLargeStreamPlugin YVKRamStreamPlugin
        YVKDirectorySizePlugin YVKIconPlugin YVKLookupPlugin YVKRectPlugin YVKFontPlugin YVKMenuPlugin)
  add_dependencies(sweep_tests ${deliverable})
  add_test(NAME sweep_${deliverable} COMMAND sweep_tests --gtest_filter=*/Sweep.*/${deliverable})
  set_tests_properties(sweep_${deliverable} PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "WINE_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 900)
endforeach()
