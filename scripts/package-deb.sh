#!/usr/bin/env bash
# Builds the Debian package of a build folder's program: pindrel_<version>_<arch>.deb in
# OUT (the build folder by default), from the install tree of `cmake --install --prefix
# /usr`, with the dependencies that dpkg-shlibdeps reads off the binary. Usage:
#   scripts/package-deb.sh [BUILD] [OUT]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ -x "$build/pindrel" ] || { echo "package-deb: $build/pindrel is missing (make build)" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
stage=$work/stage
# `cmake --install` writes its record of what it put where into the build folder, which
# `make uninstall` reads after `make install`: staging the package keeps that record.
records=(install_manifest.txt install_dirs.txt)
for f in "${records[@]}"; do
  [ -f "$build/$f" ] && cp -p "$build/$f" "$work/$f.kept"
done
restore() {
  for f in "${records[@]}"; do
    if [ -f "$work/$f.kept" ]; then mv "$work/$f.kept" "$build/$f"; else rm -f "$build/$f"; fi
  done
  rm -rf "$work"
}
trap restore EXIT

umask 022
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/lib/pindrel/pindrel"

doc=$stage/usr/share/doc/pindrel
mkdir -p "$doc"
cp "$root/packaging/debian/copyright" "$doc/copyright"
sed "s/@VERSION@/$version/; s/@DATE@/$(date -R -d @"${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}")/" \
  "$root/packaging/debian/changelog.in" | gzip -9n >"$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from a control file beside it.
mkdir -p "$work/debian"
printf 'Source: pindrel\n\nPackage: pindrel\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"$stage/usr/lib/pindrel/pindrel" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed "s/@VERSION@/$version/; s/@ARCH@/$arch/; s/@DEPENDS@/$depends/; s/@SIZE@/$size/" \
  "$root/packaging/debian/control.in" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"

deb=$out/pindrel_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb.tmp" >/dev/null
mv "$deb.tmp" "$deb"
echo "$deb"
