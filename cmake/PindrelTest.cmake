# pindrel_add_test(NAME <name> SOURCES ... LIBS ... LABELS ... [ENV k=v ...] [TIMEOUT s])
# Builds a test binary, registers it with ctest and gives it a private data folder,
# so no test ever touches the real home folder.
function(pindrel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home-${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "LANG=C.UTF-8;QT_QPA_PLATFORM=offscreen;HOME=${home};APPDATA=${home}/appdata;XDG_CONFIG_HOME=${home}/config;PINDREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;${T_ENV}")
endfunction()
