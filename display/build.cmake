# YVKResPlugin: display modes, mode switching and gamma fading.
set(DISPLAY_PURE_SOURCES display/modes.cpp display/gamma.cpp)

if(WIN32)
  add_plugin(YVKResPlugin DESCRIPTION "display modes, mode switching and gamma fading"
    display/registration.cpp
    display/methods.cpp
    display/objects.cpp
    display/switching.cpp
    display/fading.cpp
    ${DISPLAY_PURE_SOURCES})

  add_wine_test(display_tests
    tests/display/registration_test.cpp
    tests/display/modes_test.cpp
    tests/display/switching_test.cpp
    tests/display/gamma_test.cpp
    tests/display/wine_driver_test.cpp)
  add_dependencies(display_tests YVKResPlugin)
else()
  add_executable(display_native_tests
    tests/display/native/modes_test.cpp
    tests/display/native/gamma_test.cpp
    ${DISPLAY_PURE_SOURCES})
  target_include_directories(display_native_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(display_native_tests PRIVATE gtest gtest_main)
  add_test(NAME display_native_tests COMMAND display_native_tests)
endif()
