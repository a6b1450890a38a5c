#!/usr/bin/env bash
# Builds the per-user installer of a Windows build: pindrel-setup.exe in that build folder
# (or OUT), from pindrel.exe (its symbols stripped) and its resource folder, with nsis's
# makensis for the 64-bit unicode target. The version is the project's, from the build's
# CMake cache, unless VERSION says otherwise. Usage:
#   scripts/package-windows-installer.sh [BUILD] [OUT]
set -euo pipefail
build=$(cd "${1:-build-win}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${2:-$build/pindrel-setup.exe}
[ -f "$build/pindrel.exe" ] || { echo "package-windows-installer: $build/pindrel.exe is missing (make windows)" >&2; exit 1; }
version=${VERSION:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null)}
[ -n "$version" ] || { echo "package-windows-installer: no project version in $build/CMakeCache.txt" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/resources"
x86_64-w64-mingw32-strip -o "$stage/pindrel.exe" "$build/pindrel.exe"
cp "$build/resources/pindrel.ico" "$stage/resources/"
mkdir -p "$(dirname "$out")"
makensis -V2 -NOCD -DVERSION="$version" -DBUILD="$stage" -DOUTFILE="$out.tmp" \
  "$root/packaging/windows/pindrel.nsi" >&2
mv "$out.tmp" "$out"
echo "$out"
