# The file stream and the RAM stream plug-ins, each with its own copy of the value layer.
if(WIN32)
  set(STREAM_VALUE_SOURCES streams/values.cpp streams/value_methods.cpp)
  add_plugin(YVKLargeStreamPlugin DESCRIPTION "file streams with 64-bit positions"
    streams/large_registration.cpp streams/large_stream.cpp streams/file_sizes.cpp ${STREAM_VALUE_SOURCES})
  add_plugin(YVKRamStreamPlugin DESCRIPTION "in-memory streams"
    streams/ram_registration.cpp streams/ram_stream.cpp ${STREAM_VALUE_SOURCES})

  add_wine_test(large_stream_tests tests/streams/large_stream_test.cpp tests/streams/large_files_test.cpp)
  add_dependencies(large_stream_tests YVKLargeStreamPlugin)
  add_wine_test(ram_stream_tests tests/streams/ram_stream_test.cpp)
  add_dependencies(ram_stream_tests YVKRamStreamPlugin)
else()
  # The value layer over an in-memory pair of byte primitives, under the sanitizers.
  add_executable(stream_values_tests tests/streams/native/values_test.cpp streams/values.cpp)
  target_include_directories(stream_values_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(stream_values_tests PRIVATE -Wall -Wextra)
  target_link_libraries(stream_values_tests PRIVATE gtest gtest_main)
  add_test(NAME stream_values_tests COMMAND stream_values_tests)
endif()
