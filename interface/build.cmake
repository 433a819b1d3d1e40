# The interface helpers: rectangle and point values, font files, menus and the standard alert.
if(WIN32)
  add_plugin(YVKRectPlugin DESCRIPTION "rectangle and point values"
             interface/rect_registration.cpp interface/rect.cpp)
  add_plugin(YVKFontPlugin DESCRIPTION "fonts activated from font files"
             interface/font_registration.cpp interface/font.cpp interface/fixed_results.cpp)
  add_plugin(YVKMenuPlugin DESCRIPTION "the standard alert box, and menu classes"
             interface/menu_registration.cpp interface/alert.cpp interface/alert_box.cpp
             interface/fixed_results.cpp)

  add_wine_test(interface_tests tests/interface/rect_test.cpp tests/interface/font_test.cpp
                tests/interface/menu_test.cpp tests/interface/registration_test.cpp)
  # The font tests copy a TrueType file of the build machine into a folder of their own.
  target_compile_definitions(interface_tests PRIVATE
    FONT_SOURCE="Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    FONT_TEST_DIR="Z:${CMAKE_BINARY_DIR}/interface_fonts")
  add_dependencies(interface_tests YVKRectPlugin YVKFontPlugin YVKMenuPlugin)
else()
  # The value layer and the alert's flags and text, under the sanitizers.
  add_executable(interface_native_tests tests/interface/native/rect_values_test.cpp
                 tests/interface/native/alert_box_test.cpp interface/alert_box.cpp)
  target_include_directories(interface_native_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(interface_native_tests PRIVATE gtest gtest_main)
  add_test(NAME interface_native_tests COMMAND interface_native_tests)
endif()
