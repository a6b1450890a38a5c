#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking need.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev libxkbcommon-dev
  nlohmann-json3-dev
  # the notes search: case folding, compatibility forms, and Unihan's readings and variants
  unicode-data
  # Qt's own texts (edit menus, key names) in Simplified Chinese
  qt6-translations-l10n
  libx11-dev libxcomposite-dev libxrender-dev libxfixes-dev
  libxext-dev libx11-xcb-dev libxcb1-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  # Windows layer: cross compiler and the runtime that runs its tests
  g++-mingw-w64-x86-64 wine wine64
  # the per-user installer of the Windows program (`make windows-installer`)
  nsis
  # the static Qt of the Windows program, built from Debian's source package
  # (scripts/build-qt-windows.sh): dpkg-source unpacks it, ninja builds it
  dpkg-dev ninja-build
  # `make deb` and its test: the package checker
  lintian
  # stand-ins for the Windows CJK fonts
  fonts-arphic-ukai fonts-arphic-uming fonts-wqy-microhei
  # a monospaced face that a Wine test puts where a Windows font file belongs
  fonts-dejavu-core
  # real-window tests; the damage extension tells the start-up benchmark what is drawn
  xvfb xauth xdotool x11-utils x11-apps imagemagick libxdamage-dev
  # several monitors on one Xvfb screen (xrandr --setmonitor); a window manager and a
  # window to stack against
  x11-xserver-utils openbox xterm
  # a Wayland session with XWayland beside it, and Qt's Wayland platform
  weston qt6-wayland
  # a compositing manager, for the see-through rim of cards and menus
  xcompmgr
  # a desktop's settings daemon (XSETTINGS), for a change of the screen's scale
  xsettingsd
  # a panel with a system tray, for the tray icon
  tint2
  # a screen reader's view: the accessibility bus and registry, and a client library
  dbus-daemon at-spi2-core python3-pyatspi
  # desktop integration checks
  desktop-file-utils appstream-util libglib2.0-bin
  # scripts/make-icons.sh: the launcher icon's PNG sizes from its SVG
  librsvg2-bin
  # start-up benchmark reference
  xpad
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
