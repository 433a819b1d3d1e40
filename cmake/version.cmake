# The collection's version, kept in the file VERSION at the top of the tree as MAJOR.MINOR.PATCH:
# digits only, no leading zeros, each part at most 65535 (the width of a part of a Windows version
# resource). Every DLL's version resource is made from it.
#
# yvk_read_version(<file> <prefix>) sets <prefix> ("1.2.3") and <prefix>_MAJOR, <prefix>_MINOR,
# <prefix>_PATCH in the caller's scope; a missing or malformed file stops with a FATAL_ERROR that
# names the file and the expected form.
#
# Run as a script it prints the version of the file given as VERSION_FILE:
#   cmake -DVERSION_FILE=VERSION -P cmake/version.cmake
function(yvk_read_version file prefix)
  set(form "MAJOR.MINOR.PATCH, three whole numbers from 0 to 65535 without leading zeros, for example 1.0.0")
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "The version file ${file} is missing; it must hold the version as ${form}.")
  endif()
  file(READ "${file}" text)
  string(STRIP "${text}" version)
  set(part "(0|[1-9][0-9]?[0-9]?[0-9]?[0-9]?)")
  if(NOT version MATCHES "^${part}\\.${part}\\.${part}$")
    message(FATAL_ERROR "The version file ${file} holds \"${version}\"; it must hold only the version as ${form}.")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(patch ${CMAKE_MATCH_3})
  foreach(number ${major} ${minor} ${patch})
    if(number GREATER 65535)
      message(FATAL_ERROR "The version file ${file} holds \"${version}\", whose part ${number} is above 65535; it must hold the version as ${form}.")
    endif()
  endforeach()
  set(${prefix} ${version} PARENT_SCOPE)
  set(${prefix}_MAJOR ${major} PARENT_SCOPE)
  set(${prefix}_MINOR ${minor} PARENT_SCOPE)
  set(${prefix}_PATCH ${patch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED VERSION_FILE)
    message(FATAL_ERROR "usage: cmake -DVERSION_FILE=<file> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  yvk_read_version("${VERSION_FILE}" version)
  message("${version}")
endif()
