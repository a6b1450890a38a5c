# `cmake --install` (and `make install`): the program and its resource folder together in
# lib/pindrel, as it finds its icon beside the executable; bin/pindrel is a relative link
# to it, so the tree can be staged under DESTDIR. The launcher, the AppStream file and the
# icon theme's copies go to share/. `make uninstall` runs cmake/PindrelUninstall.cmake.
set(PINDREL_PRIVATE_DIR lib/pindrel)
set(PINDREL_ICON_SIZES 16 32 48 64 128 256)

set(pindrel_dirs ${PINDREL_PRIVATE_DIR}/resources bin share/applications share/metainfo
  share/icons/hicolor/scalable/apps)
foreach(n ${PINDREL_ICON_SIZES})
  list(APPEND pindrel_dirs share/icons/hicolor/${n}x${n}/apps)
endforeach()

# Before anything is copied. The record of created folders is named like the manifest
# that `cmake --install` writes beside it (install_manifest[_<component>].txt).
install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/PindrelInstallSteps.cmake\")
  if(CMAKE_INSTALL_COMPONENT)
    set(pindrel_record \"${CMAKE_BINARY_DIR}/install_dirs_\${CMAKE_INSTALL_COMPONENT}.txt\")
  else()
    set(pindrel_record \"${CMAKE_BINARY_DIR}/install_dirs.txt\")
  endif()
  pindrel_record_created_dirs(\"\${pindrel_record}\" ${pindrel_dirs})
")

install(TARGETS pindrel RUNTIME DESTINATION ${PINDREL_PRIVATE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/pindrel.ico DESTINATION ${PINDREL_PRIVATE_DIR}/resources)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-files)
file(CREATE_LINK ../${PINDREL_PRIVATE_DIR}/pindrel ${CMAKE_BINARY_DIR}/install-files/pindrel SYMBOLIC)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install-files/pindrel DESTINATION bin)

# The launcher names the program by its full path, known only at install time:
# `cmake --install --prefix` may differ from the configured prefix.
install(CODE "
  pindrel_write_launcher(\"${CMAKE_SOURCE_DIR}/resources/pindrel.desktop.in\"
    \"${CMAKE_BINARY_DIR}/install-files/pindrel.desktop\" \"\${CMAKE_INSTALL_PREFIX}/bin/pindrel\")
")
install(FILES ${CMAKE_BINARY_DIR}/install-files/pindrel.desktop DESTINATION share/applications)
# The release it names is the project's version.
configure_file(${CMAKE_SOURCE_DIR}/resources/pindrel.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/install-files/pindrel.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install-files/pindrel.metainfo.xml DESTINATION share/metainfo)

install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/pindrel.svg
  DESTINATION share/icons/hicolor/scalable/apps)
foreach(n ${PINDREL_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/pindrel-${n}.png
    DESTINATION share/icons/hicolor/${n}x${n}/apps RENAME pindrel.png)
endforeach()
