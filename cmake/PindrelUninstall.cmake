# `make uninstall`: cmake -DBUILD_DIR=<build> [-DMANIFEST=<name>] -P PindrelUninstall.cmake
# Removes exactly the files that the last `cmake --install` of that build listed in its
# manifest, under the DESTDIR that install used, then the folders that installing
# created, as far as they are empty now.
if(NOT BUILD_DIR)
  message(FATAL_ERROR "BUILD_DIR is not set")
endif()
if(NOT MANIFEST)
  set(MANIFEST install_manifest.txt)
endif()
set(manifest "${BUILD_DIR}/${MANIFEST}")
string(REGEX REPLACE "^install_manifest" "install_dirs" record_name "${MANIFEST}")
set(record "${BUILD_DIR}/${record_name}")
if(NOT EXISTS "${manifest}")
  message(STATUS "Nothing to uninstall: no ${manifest}")
  return()
endif()
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "${record} is missing: install again before uninstalling")
endif()

file(STRINGS "${record}" dirs)
list(POP_FRONT dirs head)
string(REGEX REPLACE "^DESTDIR=" "" destdir "${head}")
# The manifest's paths leave DESTDIR out: removing a staged tree's files without it
# would remove whatever lies at the same paths on this system.
if(NOT "$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{DESTDIR}" STREQUAL destdir)
  message(FATAL_ERROR "The files were installed with DESTDIR=\"${destdir}\", not \"$ENV{DESTDIR}\"")
endif()

file(STRINGS "${manifest}" files)
set(failed FALSE)
foreach(f ${files})
  set(f "${destdir}${f}")
  if(IS_SYMLINK "${f}" OR EXISTS "${f}")
    message(STATUS "Removing: ${f}")
    file(REMOVE "${f}")
    if(IS_SYMLINK "${f}" OR EXISTS "${f}")
      message(WARNING "Could not remove ${f}")
      set(failed TRUE)
    endif()
  endif()
endforeach()

# Deepest first, so a folder is empty once the created folders inside it are gone.
list(SORT dirs ORDER DESCENDING)
foreach(d ${dirs})
  set(d "${destdir}${d}")
  if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
    file(GLOB left LIST_DIRECTORIES true "${d}/*" "${d}/.*")
    if(NOT left)
      message(STATUS "Removing folder: ${d}")
      file(REMOVE_RECURSE "${d}") # empty, as just checked
    endif()
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "Some installed files could not be removed")
endif()
file(REMOVE "${manifest}" "${record}")
