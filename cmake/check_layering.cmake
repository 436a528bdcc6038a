cmake_minimum_required(VERSION 3.25)
# cmake -DSOURCE=<source root> -DMANIFEST=<layering.txt> -DCOMPILED=<layering-sources.txt>
#       -P check_layering.cmake
# Fails, naming each file and line, when a header, or a source this build compiles, includes a
# header of a folder that its targets neither link nor are passed on by what they link, among the
# folders this build has targets in. A source left out of this build (a window's test in a build
# without the window) is checked by the build that compiles it.

file(STRINGS ${MANIFEST} lines)
file(STRINGS ${COMPILED} compiled)
# A folder with no targets in this build (the Qt window in a Windows build, the Win32 window in a
# Linux one) cannot be linked here; the build that has it checks the includes of it.
set(built "")
foreach(line ${lines})
  string(REGEX REPLACE " .*" "" folder "${line}")
  list(APPEND built ${folder})
endforeach()
set(wrong 0)
foreach(line ${lines})
  string(REPLACE " " ";" allowed "${line}")
  list(GET allowed 0 folder)
  file(GLOB files ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
  foreach(path ${files})
    if(path MATCHES "\\.cpp$" AND NOT path IN_LIST compiled)
      continue()
    endif()
    file(STRINGS ${path} includes REGEX "^#include \"")
    foreach(include ${includes})
      if(include MATCHES "^#include \"(.+)/[^/]+\"")
        if(NOT CMAKE_MATCH_1 IN_LIST allowed AND CMAKE_MATCH_1 IN_LIST built)
          file(RELATIVE_PATH name ${SOURCE} ${path})
          message("${name}: ${include}: ${folder} does not link ${CMAKE_MATCH_1}")
          math(EXPR wrong "${wrong} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} include(s) of a folder the including folder does not link")
endif()
