# Checks over every deliverable at once (included once every area has added its own): the version
# resource read back under Wine, the imports and header fields Windows XP SP3 needs, and two builds
# in different folders giving the same bytes.
get_property(RELEASE_PLUGINS GLOBAL PROPERTY YVK_PLUGINS)

# One row per deliverable, {"Name", "Name: what it adds"}, for the version test.
set(rows "")
foreach(name ${RELEASE_PLUGINS})
  get_property(description GLOBAL PROPERTY YVK_PLUGIN_DESCRIPTION_${name})
  string(APPEND rows "{\"${name}\", \"${description}\"},\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/plugin_rows.inc CONTENT "${rows}" @ONLY)

add_wine_test(version_tests tests/release/version_test.cpp)
target_include_directories(version_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(version_tests PRIVATE version)
target_compile_definitions(version_tests PRIVATE DIST_DIR="Z:${DIST_DIR}" YVK_VERSION="${YVK_VERSION}"
  YVK_VERSION_MAJOR=${YVK_VERSION_MAJOR} YVK_VERSION_MINOR=${YVK_VERSION_MINOR} YVK_VERSION_PATCH=${YVK_VERSION_PATCH}
  YVK_PRODUCT_NAME="${YVK_PRODUCT_NAME}" YVK_COPYRIGHT="${YVK_COPYRIGHT}")
add_dependencies(version_tests plugins)
