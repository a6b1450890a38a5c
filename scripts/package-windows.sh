#!/usr/bin/env bash
# Packs the Windows program of a `make windows` build: pindrel-windows.zip in that build
# folder, holding Pindrel/ with pindrel.exe (its symbols stripped), its resource folder
# and README.txt on how to run it.
set -euo pipefail
build=${1:-build-win}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=$build/pindrel.exe
[ -f "$exe" ] || { echo "package-windows: $exe is missing (make windows)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/Pindrel"
x86_64-w64-mingw32-strip -o "$stage/Pindrel/pindrel.exe" "$exe"
cp -r "$build/resources" "$stage/Pindrel/resources"
# Windows' own editor wants CRLF line ends.
sed 's/$/\r/' "$root/docs/windows/README.txt" >"$stage/Pindrel/README.txt"

zip=$(cd "$build" && pwd)/pindrel-windows.zip
rm -f "$zip.tmp"
(cd "$stage" && cmake -E tar cf "$zip.tmp" --format=zip Pindrel)
mv "$zip.tmp" "$zip"
echo "$zip: $(du -k "$zip" | cut -f1) kB"
