# The file system area: two deliverables, each with its Wine tests.
if(WIN32)
  # ---- YVKDirectorySizePlugin: folder sizes by a directory walk, its Wine tests and its benchmark ----
  add_plugin(YVKDirectorySizePlugin DESCRIPTION "folder sizes with hidden and visible totals"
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

  # ---- YVKIconPlugin: the shell's icons of files and folders ----
  add_plugin(YVKIconPlugin DESCRIPTION "file and folder icons as pictures"
             filesystem/icon_registration.cpp filesystem/icons.cpp filesystem/icon_classes.cpp)
  target_link_libraries(YVKIconPlugin PRIVATE shell32 user32)
  add_wine_test(icon_tests tests/filesystem/icon_test.cpp)
  target_link_libraries(icon_tests PRIVATE shell32)
  add_dependencies(icon_tests YVKIconPlugin)
endif()
