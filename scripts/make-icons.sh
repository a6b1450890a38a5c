#!/usr/bin/env bash
# Renders the launcher icon resources/icons/pindrel.svg to the PNG sizes of the icon
# theme: resources/icons/pindrel-<N>.png. Needs rsvg-convert (listed in install-deps.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
svg="$here/resources/icons/pindrel.svg"
for n in 16 32 48 64 128 256; do
  rsvg-convert --width "$n" --height "$n" --keep-aspect-ratio -o "$here/resources/icons/pindrel-$n.png" "$svg"
done
echo "wrote $here/resources/icons/pindrel-{16,32,48,64,128,256}.png"
