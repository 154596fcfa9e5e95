# Checks that no ELF file in the build tree, nor any installed one, looks up libraries in the
# current folder: each RPATH or RUNPATH entry must be absolute or start at $ORIGIN (an empty
# entry, or one like "lib", is taken from the current folder). Then installs into WORK_DIR and
# runs the installed command line program from another folder.
#
# cmake -DREADELF=... -DBUILD_DIR=... -DWORK_DIR=... -DMUST_CHECK=a|b|c -P RunpathTest.cmake
# MUST_CHECK names files that must be among those checked, so that a wrong path cannot pass.

cmake_minimum_required(VERSION 3.25)

foreach(var READELF BUILD_DIR WORK_DIR MUST_CHECK)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "RunpathTest: ${var} is not set")
  endif()
endforeach()

set(failures "")

function(is_elf path result)
  set(${result} FALSE PARENT_SCOPE)
  if(IS_SYMLINK "${path}" OR IS_DIRECTORY "${path}")
    return()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Appends to `failures` what is wrong with the search paths of `path`; sets `found` to its
# "RPATH=..." / "RUNPATH=..." values.
function(check_search_paths path found)
  execute_process(COMMAND "${READELF}" -d "${path}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    set(failures "${failures}${path}: readelf failed: ${err}\n" PARENT_SCOPE)
    return()
  endif()
  set(values "")
  set(bad "")
  string(REGEX MATCHALL "\\((RPATH|RUNPATH)\\)[^\n]*\\[[^]\n]*\\]" tags "${dump}")
  foreach(tag IN LISTS tags)
    string(REGEX REPLACE "^\\((RPATH|RUNPATH)\\)[^[]*\\[([^]]*)\\]$" "\\1=\\2" value "${tag}")
    list(APPEND values "${value}")
    string(REGEX REPLACE "^[A-Z]+=" "" paths "${value}")
    # Entries are ':'-separated; an empty one may lead, trail or sit between two.
    if(paths STREQUAL "" OR paths MATCHES "^:" OR paths MATCHES ":$" OR paths MATCHES "::")
      string(APPEND bad "${path}: empty entry in ${value}\n")
    endif()
    string(REPLACE ":" ";" entries "${paths}")
    foreach(entry IN LISTS entries)
      if(NOT entry STREQUAL "" AND NOT entry MATCHES "^(/|\\$ORIGIN|\\$\\{ORIGIN\\})")
        string(APPEND bad "${path}: relative entry '${entry}' in ${value}\n")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}${bad}" PARENT_SCOPE)
  set(${found} "${values}" PARENT_SCOPE)
endfunction()

# Every ELF file of the build tree, leaving out object files and this test's own install.
file(GLOB_RECURSE candidates LIST_DIRECTORIES false "${BUILD_DIR}/*")
set(checked "")
foreach(path IN LISTS candidates)
  string(FIND "${path}" "${WORK_DIR}/" in_work)
  if(path MATCHES "/CMakeFiles/|\\.(o|a)$" OR in_work EQUAL 0)
    continue()
  endif()
  is_elf("${path}" elf)
  if(elf)
    check_search_paths("${path}" values)
    file(REAL_PATH "${path}" real)
    list(APPEND checked "${real}")
    message(STATUS "${path}: ${values}")
  endif()
endforeach()

string(REPLACE "|" ";" must "${MUST_CHECK}")
foreach(path IN LISTS must)
  file(REAL_PATH "${path}" real)
  if(NOT real IN_LIST checked)
    string(APPEND failures "${path}: expected among the checked files, not found\n")
  endif()
endforeach()

# The installed files: the same rule, no path into the build tree, and the program starts from
# another folder with the library beside it.
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "RunpathTest: install failed:\n${out}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${prefix}/*")
set(installed_elf 0)
foreach(path IN LISTS installed)
  is_elf("${path}" elf)
  if(elf)
    math(EXPR installed_elf "${installed_elf} + 1")
    check_search_paths("${path}" values)
    message(STATUS "${path}: ${values}")
    string(FIND "${values}" "${BUILD_DIR}" into_build)
    if(NOT into_build EQUAL -1)
      string(APPEND failures "${path}: refers to the build tree: ${values}\n")
    endif()
  endif()
endforeach()
if(installed_elf LESS 2)
  string(APPEND failures "install: expected the program and the library, found ${installed_elf}\n")
endif()
execute_process(COMMAND "${prefix}/bin/dorvane-cli" --version WORKING_DIRECTORY
                        "${WORK_DIR}/elsewhere" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                        ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  string(APPEND failures "installed dorvane-cli --version: exit ${rc}: ${out}\n")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "RunpathTest:\n${failures}")
endif()
list(LENGTH checked count)
message(STATUS "RunpathTest: ${count} files in the build tree and ${installed_elf} installed")
