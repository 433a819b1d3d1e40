# ---- YVKDirectorySizePlugin: folder sizes by a directory walk, its Wine tests and its benchmark ----
if(WIN32)
  add_plugin(YVKDirectorySizePlugin
    filesystem/directorysize.cpp
    filesystem/directorysize_registration.cpp)

  add_wine_test(directorysize_tests
    tests/filesystem/directorysize_test.cpp
    tests/filesystem/directorysize_registration_test.cpp)
  add_dependencies(directorysize_tests YVKDirectorySizePlugin)

  # The walk timed under Wine beside the system's own listing (tools/bench-directorysize.sh runs it).
  add_executable(directorysize_bench bench/directorysize_bench.cpp)
  target_link_libraries(directorysize_bench PRIVATE standin)
  target_compile_options(directorysize_bench PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_link_options(directorysize_bench PRIVATE -static -static-libgcc -static-libstdc++)
  add_dependencies(directorysize_bench YVKDirectorySizePlugin)
endif()
