# Fails unless every version that README names is the project's: run as
#   cmake -DREADME=<README.md> -DVERSION=<project version> -P PindrelCheckVersion.cmake
file(READ "${README}" text)
string(REGEX MATCHALL "now [0-9]+\\.[0-9]+\\.[0-9]+|pindrel_[0-9]+\\.[0-9]+\\.[0-9]+_" named "${text}")
if(NOT named)
  message(FATAL_ERROR "${README} names no version")
endif()
foreach(n ${named})
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" v "${n}")
  if(NOT v STREQUAL VERSION)
    message(FATAL_ERROR "${README} names version ${v} (\"${n}\"); the project's is ${VERSION}")
  endif()
endforeach()
