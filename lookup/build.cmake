# YVKLookupPlugin: host name lookup through Windows Sockets.
if(WIN32)
  add_plugin(YVKLookupPlugin DESCRIPTION "host name lookup" lookup/registration.cpp lookup/lookup.cpp)
  target_link_libraries(YVKLookupPlugin PRIVATE ws2_32)
  add_wine_test(lookup_tests tests/lookup/lookup_test.cpp)
  target_link_libraries(lookup_tests PRIVATE ws2_32)
  add_dependencies(lookup_tests YVKLookupPlugin)
endif()
