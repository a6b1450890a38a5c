#!/usr/bin/env bash
# One picture of a note per style and palette, from the real program under Xvfb over a
# known desktop picture, for a person to look at: <out>/<style>-<palette>.png.
# Usage: scripts/screenshots-styles.sh [build folder, default build] [out, default /tmp/styles]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
out=${2:-/tmp/styles}
cmake --build "$build" -j"$(nproc)" --target pindrel >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The desktop: a gradient with discs, shown by a window of another program that covers
# the screen, so the glass style has something to blur.
convert -size 1280x800 gradient:'#2F5D8C-#D8A46C' \
  -fill '#F2C14E' -draw 'circle 120,140 120,30' -fill '#E4572E' -draw 'circle 330,360 330,210' \
  -fill '#76B041' -draw 'circle 250,520 250,430' -fill '#17BEBB' -draw 'circle 520,200 520,70' \
  "$work/desktop.png"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
display -geometry +0+0 -borderwidth 0 -backdrop "$work/desktop.png" 2>/dev/null &
pids+=($!)
sleep 1

text='周五前交季度报告\n下午三点 部门例会\n给妈妈打电话\n\nShort notes on top of everything.'
for shot in skeuo:yellow skeuo:pink skeuo:green skeuo:blue glass:light glass:dusk ink:rice ink:jade; do
  style=${shot%%:*} color=${shot##*:}
  home="$work/$style-$color"
  mkdir -p "$home/appdata/Pindrel"
  printf '{"style": "%s", "color": "%s", "font": "auto", "autostart": false}\n' \
    "$style" "$color" >"$home/appdata/Pindrel/config.json"
  printf '[{"id": 1, "text": "%s", "todos": [], "mode": "note", "style": "%s", "color": "%s", "pinned": true, "x": 200, "y": 150, "w": 340, "h": 380}]\n' \
    "$text" "$style" "$color" >"$home/appdata/Pindrel/notes.json"
  HOME="$home" APPDATA="$home/appdata" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    "$build/pindrel" 2>/dev/null &
  app=$!
  pids+=("$app")
  sleep 3 # the glass card has been drawn over a capture of the desktop by then
  xdotool mousemove 1270 790
  sleep 0.3
  import -window root -crop 380x420+180+130 +repage "$out/$style-$color.png"
  kill "$app"
  wait "$app" 2>/dev/null || true
  echo "wrote $out/$style-$color.png"
done
