#!/usr/bin/env bash
# Draws the program's icon, a yellow note with a red pin, and writes it as a multi-size
# ICO: resources/pindrel.ico. Needs ImageMagick (listed in install-deps.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

convert -size 256x256 xc:none \
  -fill '#00000030' -draw 'roundrectangle 30,38 238,246 28,28' \
  -fill '#F7E8AE' -draw 'roundrectangle 22,28 230,236 28,28' \
  -fill '#FFF6CE' -draw 'roundrectangle 22,28 230,200 28,28' \
  -fill '#E8D79B' -draw 'rectangle 22,86 230,92' \
  -stroke '#A08C55' -strokewidth 8 -draw 'line 58,132 190,132' -draw 'line 58,170 160,170' \
  -stroke none -fill '#B23B2F' -draw 'circle 126,56 126,28' \
  -fill '#E2695B' -draw 'circle 118,48 118,40' \
  "$tmp/icon.png"
convert "$tmp/icon.png" -define icon:auto-resize=256,128,64,48,32,24,16 "$here/resources/pindrel.ico"
echo "wrote $here/resources/pindrel.ico"
