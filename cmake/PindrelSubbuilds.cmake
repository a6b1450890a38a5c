# The same sources built again: the core and the widgets under AddressSanitizer and
# UBSan, the core under libFuzzer, and the core cross-compiled for Windows. Their tests
# are registered here, so one ctest run covers all of them, but a plain build leaves the
# trees alone: `subbuilds` builds them all (what `make test` does), `asan_builds` and
# `fuzz_build` a part.
include(ExternalProject)

set(core_asan_dir ${CMAKE_BINARY_DIR}/core-asan)
ExternalProject_Add(core_asan
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${core_asan_dir}
  CMAKE_ARGS -DPINDREL_CORE_ONLY=ON -DPINDREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")
add_test(NAME asan.core COMMAND ${core_asan_dir}/tests/core/pindrel_core_tests)
set_tests_properties(asan.core PROPERTIES LABELS "asan;unit" TIMEOUT 300
  ENVIRONMENT "LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1;HOME=${core_asan_dir}/home;APPDATA=${core_asan_dir}/home/appdata;XDG_CONFIG_HOME=${core_asan_dir}/home/config;PINDREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")

# The widget tests and the renderers' unit tests under AddressSanitizer, UBSan and
# LeakSanitizer: the whole Qt tree built again, only those tests' targets. Qt's own
# allocations that live until the process ends are suppressed (tests/ui/lsan.supp).
set(ui_asan_dir ${CMAKE_BINARY_DIR}/ui-asan)
ExternalProject_Add(ui_asan
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ui_asan_dir}
  CMAKE_ARGS -DPINDREL_SANITIZE=ON -DPINDREL_SUBBUILDS=OFF -DCMAKE_BUILD_TYPE=Debug
  # $(MAKE) joins the parent's job server, so the sub-build compiles in parallel too.
  BUILD_COMMAND $(MAKE) widget_tests pindrel_render_tests
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")
add_test(NAME asan.widget
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${ui_asan_dir} -L widget --output-on-failure)
set_tests_properties(asan.widget PROPERTIES LABELS "asan;widget" TIMEOUT 900
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/ui/lsan.supp:print_suppressions=0")
add_test(NAME asan.render
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${ui_asan_dir} -R "^pindrel_render_tests$" --output-on-failure)
set_tests_properties(asan.render PROPERTIES LABELS "asan;unit" TIMEOUT 900
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/ui/lsan.supp:print_suppressions=0")

# The fuzz targets of the stored files and the notes search: clang with libFuzzer, ASan and
# UBSan. ctest runs each for a bounded time; `make fuzz` runs them longer.
set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(fuzz_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${fuzz_dir}
  CMAKE_ARGS -DPINDREL_CORE_ONLY=ON -DPINDREL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
             -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")
foreach(target notes_file settings_file note_search)
  add_test(NAME fuzz.${target}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzzer.sh ${fuzz_dir}/tests/fuzz/${target}_fuzzer 30 ${target})
  set_tests_properties(fuzz.${target} PROPERTIES LABELS "fuzz" TIMEOUT 180
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endforeach()

set(core_win_dir ${CMAKE_BINARY_DIR}/core-win)
ExternalProject_Add(core_win
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${core_win_dir}
  CMAKE_ARGS -DPINDREL_CORE_ONLY=ON
             -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")
# Wine keeps its own prefix inside the build tree; it is created on the first run.
add_test(NAME wine.core
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-wine.sh ${core_win_dir}/tests/core/pindrel_core_tests.exe)
set_tests_properties(wine.core PROPERTIES LABELS "wine" TIMEOUT 600
  ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;PINDREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")

# The whole program for Windows, pindrel.exe, against the static Qt that
# scripts/build-qt-windows.sh builds once into its cache (and reuses when it matches);
# tests/wine drives it under Wine.
if(PINDREL_WINDOWS_PROGRAM)
  ExternalProject_Add(qt_windows
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    DOWNLOAD_COMMAND ""
    CONFIGURE_COMMAND ""
    BUILD_COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-qt-windows.sh
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
  ExternalProject_Add(program_win
    DEPENDS qt_windows
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${PINDREL_WINDOWS_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
               -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_PREFIX_PATH=${PINDREL_QT_WINDOWS}
    BUILD_COMMAND $(MAKE) pindrel pindrel_window_probe
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
  # Its installer, and one of a newer version around the same program, for the test of an
  # upgrade over a running program.
  add_custom_target(installer_win
    COMMAND ${CMAKE_COMMAND} -E env VERSION=${PROJECT_VERSION}
            ${CMAKE_SOURCE_DIR}/scripts/package-windows-installer.sh ${PINDREL_WINDOWS_DIR}
            ${PINDREL_WINDOWS_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E env VERSION=${PINDREL_NEWER_VERSION}
            ${CMAKE_SOURCE_DIR}/scripts/package-windows-installer.sh ${PINDREL_WINDOWS_DIR}
            ${PINDREL_WINDOWS_NEWER_INSTALLER}
    VERBATIM)
  add_dependencies(installer_win program_win)
endif()

add_custom_target(asan_builds)
add_dependencies(asan_builds core_asan ui_asan)
add_custom_target(subbuilds)
add_dependencies(subbuilds asan_builds fuzz_build core_win)
if(PINDREL_WINDOWS_PROGRAM)
  get_property(wine_tests GLOBAL PROPERTY PINDREL_WINE_TESTS)
  add_dependencies(subbuilds ${wine_tests})
endif()
