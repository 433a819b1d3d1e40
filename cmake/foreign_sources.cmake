# A deliverable's DLL is built from the sources of its own folder and of frame/, never from another
# deliverable's: code that two deliverables need belongs in frame/ (tools/check-includes.sh keeps the
# includes so, from the same list of folders). cmake/release.cmake applies this to every plug-in and
# the static libraries it links.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.20)  # the policies the build has, for a run as a script
endif()
set(YVK_DELIVERABLE_FOLDERS picture display system streams filesystem lookup interface)

# yvk_foreign_sources(<root> <out> <source>...) sets <out> to the sources that lie in a deliverable
# folder other than the one of the first source that lies in one. Relative sources are taken from
# <root>, the top of the tree; files outside the deliverable folders (frame/, the build folder's
# generated files) belong to no deliverable.
function(yvk_foreign_sources root out)
  set(own "")
  set(foreign "")
  foreach(source ${ARGN})
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${root}")
    file(RELATIVE_PATH relative "${root}" "${path}")
    string(REGEX REPLACE "/.*" "" top "${relative}")
    if(NOT top IN_LIST YVK_DELIVERABLE_FOLDERS OR relative STREQUAL top)
      continue()
    endif()
    if(own STREQUAL "")
      set(own ${top})
    elseif(NOT top STREQUAL own)
      list(APPEND foreign ${relative})
    endif()
  endforeach()
  set(${out} "${foreign}" PARENT_SCOPE)
endfunction()

# Run as a script, it prints the foreign sources of SOURCES (a ;-list) under ROOT, for the test:
#   cmake -DROOT=<dir> -DSOURCES=<a;b;...> -P cmake/foreign_sources.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  yvk_foreign_sources("${ROOT}" foreign ${SOURCES})
  message("${foreign}")
endif()
