# YVKMainPlugin: system utilities. The style decoders are pure and also build natively, with their
# own tests and fuzz targets; the rest is plug-in glue tested under Wine.
set(SYSTEM_PURE_SOURCES system/style_decode.cpp)

if(WIN32)
  add_plugin(YVKMainPlugin
    system/registration.cpp
    system/strings.cpp
    system/string_memoryblock.cpp
    system/style_data.cpp
    ${SYSTEM_PURE_SOURCES}
    # system-platform: sources of the sound, key code, time zone, folder item and stream classes
  )

  add_wine_test(system_tests
    tests/system/registration_test.cpp
    tests/system/strings_test.cpp
    tests/system/style_data_test.cpp)
  add_dependencies(system_tests YVKMainPlugin)
  # system-platform: their Wine test executable
else()
  add_executable(system_native_tests
    tests/system/native/style_decode_test.cpp
    ${SYSTEM_PURE_SOURCES})
  target_include_directories(system_native_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(system_native_tests PRIVATE gtest gtest_main)
  add_test(NAME system_native_tests COMMAND system_native_tests)
endif()
