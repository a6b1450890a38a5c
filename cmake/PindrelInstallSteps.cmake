# Steps of `cmake --install` that need the install-time prefix and DESTDIR; included by
# the install script that cmake/PindrelInstall.cmake generates.

# Writes `record` for cmake/PindrelUninstall.cmake: a first line "DESTDIR=<value>" (the
# manifest's paths leave DESTDIR out), then every folder of `ARGN` (relative to the
# prefix), or parent of one, that does not exist yet, without DESTDIR. Folders noted by an
# earlier install under the same DESTDIR are kept, so that uninstalling removes exactly
# the folders that installing created.
function(pindrel_record_created_dirs record)
  set(destdir "$ENV{DESTDIR}")
  set(created)
  if(EXISTS "${record}")
    file(STRINGS "${record}" earlier)
    list(POP_FRONT earlier head)
    if(head STREQUAL "DESTDIR=${destdir}")
      set(created ${earlier})
    endif()
  endif()
  foreach(d ${ARGN})
    cmake_path(ABSOLUTE_PATH d BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE p)
    while(NOT EXISTS "${destdir}${p}")
      list(APPEND created "${p}")
      cmake_path(GET p PARENT_PATH parent)
      if(parent STREQUAL p)
        break()
      endif()
      set(p "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES created)
  string(REPLACE ";" "\n" text "DESTDIR=${destdir};${created}")
  file(WRITE "${record}" "${text}\n")
endfunction()

# Writes the launcher from its template with Exec naming `exe`, quoted by the launcher
# format's rules when the path needs it.
function(pindrel_write_launcher template out exe)
  if(exe MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    # Inside double quotes ", `, $ and \ take a backslash; the value's own escaping
    # then doubles every backslash.
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${exe}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(exe "\"${quoted}\"")
  endif()
  file(READ "${template}" entry)
  string(REPLACE "@PINDREL_EXEC@" "${exe}" entry "${entry}")
  file(WRITE "${out}" "${entry}")
endfunction()
