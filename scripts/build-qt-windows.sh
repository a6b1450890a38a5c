#!/usr/bin/env bash
# Builds the static Qt that the Windows program links against, from Debian's own qtbase
# source package (the version of the host's Qt, whose moc, rcc and uic the build uses),
# cross-compiled with the posix-thread mingw-w64 compilers.
#
#   scripts/build-qt-windows.sh           build if needed; prints the Qt prefix
#   scripts/build-qt-windows.sh --check   exit 0 when a matching build is cached, else 1
#   scripts/build-qt-windows.sh --prefix  prints where the build is (or will be)
#
# The build lands in $PINDREL_CACHE (default ~/.cache/pindrel) as qt6-windows/, with a
# stamp naming the source version and the options. A cached build is reused while both
# match. The build runs in a temporary folder and is moved into place only when it is
# complete, so an interrupted run leaves the cache as it was. Quiet unless it fails.
# PINDREL_QT_JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
# All of it is read before it runs: a long build must not pick up an edit of this file.
main() {

  cache=${PINDREL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pindrel}
  jobs=${PINDREL_QT_JOBS:-$(nproc)}
  prefix=$cache/qt6-windows
  host_cmake=/usr/lib/x86_64-linux-gnu/cmake
  if [ "${1:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 0
  fi

  version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
  if [ -z "$version" ]; then
    echo "build-qt-windows: the host Qt (qt6-base-dev) is not installed" >&2
    exit 1
  fi

  # Widgets on the Windows platform plugin and nothing else. The dfsg source has no wintab,
  # so tablet events are off; direct2d stays on, as the DirectWrite font database that the
  # platform plugin needs is built only with it.
  options=(
    -release -static -static-runtime -prefix "$prefix"
    -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests
    -no-opengl -no-feature-vulkan -no-dbus -no-icu
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-testlib
    -no-feature-concurrent -no-feature-xml
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
    -feature-direct2d
  )
  cmake_options=(
    -DQT_HOST_PATH_CMAKE_DIR=$host_cmake
    -DFEATURE_tabletevent=OFF
  )
  # The cross toolchain, searching only the mingw tree so that no host library leaks in.
  toolchain='set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)'
  stamp_text="qt6-base $version
configure ${options[*]} -- ${cmake_options[*]}
$toolchain"

  matches() { [ -f "$prefix/pindrel-stamp" ] && [ "$(cat "$prefix/pindrel-stamp")" = "$stamp_text" ]; }

  if [ "${1:-}" = "--check" ]; then
    matches
    exit
  fi
  if matches; then
    echo "$prefix"
    exit 0
  fi

  mkdir -p "$cache"
  # One build at a time; a second run waits and then finds the first one's result.
  exec 9>"$cache/qt6-windows.lock"
  flock 9
  if matches; then
    echo "$prefix"
    exit 0
  fi
  # Left behind by runs that were killed outright.
  rm -rf "$cache"/qt6-windows.tmp.* "$cache"/qt6-windows.old.*

  work=$(mktemp -d "$cache/qt6-windows.tmp.XXXXXX")
  log=$cache/qt6-windows-build.log
  : >"$log"
  trap 'rm -rf "$work"' EXIT
  fail() {
    echo "build-qt-windows: $1 failed; the last lines of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  }
  run() { "$@" >>"$log" 2>&1; }

  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # The source package: fetched once into the cache, through apt.
  src_dir=$cache/src
  dsc=$src_dir/qt6-base_${version#*:}.dsc
  if [ ! -f "$dsc" ]; then
    if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $version\$"; then
      if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        . /etc/os-release
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
          "$VERSION_CODENAME" "$VERSION_CODENAME" | $sudo tee /etc/apt/sources.list.d/pindrel-deb-src.sources >/dev/null
      fi
      run $sudo apt-get update -qq || fail "apt-get update"
    fi
    mkdir -p "$work/download"
    (cd "$work/download" && run apt-get source --download-only -qq "qt6-base=$version") ||
      fail "fetching the qt6-base $version source"
    mkdir -p "$src_dir"
    rm -f "$src_dir"/qt6-base_*
    mv "$work/download"/qt6-base_* "$src_dir/"
  fi
  run dpkg-source --no-check -x "$dsc" "$work/qtbase" || fail "unpacking the source"

  printf '%s\n' "$toolchain" >"$work/toolchain.cmake"
  mkdir -p "$work/build"
  (cd "$work/build" && run nice "$work/qtbase/configure" "${options[@]}" -- \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" "${cmake_options[@]}") || fail "configuring Qt"
  run nice cmake --build "$work/build" --parallel "$jobs" || fail "building Qt"
  # Installed under a staging root with the final prefix inside it, then moved into place
  # in one rename.
  DESTDIR="$work/stage" run cmake --install "$work/build" || fail "installing Qt"
  printf '%s\n' "$stamp_text" >"$work/stage$prefix/pindrel-stamp"
  if [ -e "$prefix" ]; then
    mv "$prefix" "$(mktemp -u "$cache/qt6-windows.old.XXXXXX")"
  fi
  mv "$work/stage$prefix" "$prefix"
  rm -rf "$cache"/qt6-windows.old.*
  echo "$prefix"
}
main "$@"
exit
