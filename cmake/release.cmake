# Checks over every deliverable at once (included once every area has added its own): the sources it
# compiles, the version resource read back under Wine, the imports and header fields Windows XP SP3
# needs, and two builds in different folders giving the same bytes.
get_property(RELEASE_PLUGINS GLOBAL PROPERTY YVK_PLUGINS)

# Each deliverable compiles only its own folder's and frame/'s sources, those of the static
# libraries it links included.
include(cmake/foreign_sources.cmake)
foreach(name ${RELEASE_PLUGINS})
  get_target_property(sources ${name} SOURCES)
  get_target_property(libraries ${name} LINK_LIBRARIES)
  foreach(library ${libraries})
    if(TARGET ${library})
      get_target_property(type ${library} TYPE)
      if(type STREQUAL STATIC_LIBRARY)
        get_target_property(more ${library} SOURCES)
        list(APPEND sources ${more})
      endif()
    endif()
  endforeach()
  yvk_foreign_sources(${CMAKE_SOURCE_DIR} foreign ${sources})
  if(foreign)
    list(JOIN foreign ", " foreign)
    message(FATAL_ERROR "${name} compiles ${foreign}, code of another deliverable's folder; code that two "
                        "deliverables need belongs in frame/")
  endif()
endforeach()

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

# Every import of every DLL in the dist folder, against the system DLLs and the functions XP SP3
# lacks (tools/system-dlls.txt, tools/forbidden-imports.txt), and the header fields its loader reads.
find_program(PYTHON3 python3 REQUIRED)
set(IMPORT_LISTS --allowed ${CMAKE_SOURCE_DIR}/tools/system-dlls.txt --forbidden ${CMAKE_SOURCE_DIR}/tools/forbidden-imports.txt)
add_test(NAME dll_imports COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tools/check-imports.py ${IMPORT_LISTS} ${DIST_DIR})

# The check itself, on a DLL built to break each rule and on altered copies of a clean plug-in.
add_library(bad_imports_fixture SHARED tests/release/bad_imports_fixture.cpp)
target_link_libraries(bad_imports_fixture PRIVATE version)
target_link_options(bad_imports_fixture PRIVATE -static -static-libgcc -static-libstdc++
                    -Wl,--major-os-version,6,--minor-os-version,0,--major-subsystem-version,6,--minor-subsystem-version,0)
set_target_properties(bad_imports_fixture PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fixtures)
add_test(NAME check_imports_test
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/release/check_imports_test.py ${CMAKE_SOURCE_DIR}/tools/check-imports.py
                 ${CMAKE_SOURCE_DIR}/tools/system-dlls.txt ${CMAKE_SOURCE_DIR}/tools/forbidden-imports.txt
                 $<TARGET_FILE:YVKRectPlugin> $<TARGET_FILE:bad_imports_fixture>)

# Two builds of just the plug-ins, from two copies of this tree in different folders, give DLLs of
# the same SHA-256 (the copies and their logs stay in reproducible/ for a look after a failure).
add_test(NAME reproducible_build COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check-reproducible.sh ${CMAKE_BINARY_DIR}/reproducible)
set_tests_properties(reproducible_build PROPERTIES TIMEOUT 1800)
