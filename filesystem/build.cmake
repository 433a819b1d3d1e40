# ---- YVKIconPlugin: the shell's icons of files and folders ----
if(WIN32)
  add_plugin(YVKIconPlugin filesystem/icon_registration.cpp filesystem/icons.cpp filesystem/icon_classes.cpp)
  target_link_libraries(YVKIconPlugin PRIVATE shell32 user32)
  add_wine_test(icon_tests tests/filesystem/icon_test.cpp)
  target_link_libraries(icon_tests PRIVATE shell32)
  add_dependencies(icon_tests YVKIconPlugin)
endif()
# ---- end of YVKIconPlugin ----
