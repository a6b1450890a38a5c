#!/usr/bin/env bash
# Runs one Windows test binary under Wine, headless. The prefix is made on first use.
set -euo pipefail
exe=$1; shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEPREFIX
# Tests find their fixture files here when they are run by hand rather than by ctest.
export PINDREL_TEST_DATA=${PINDREL_TEST_DATA:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/data}
# Windows and the screen need an X display under Wine; give a headless run its own.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb=$!
  # Let this prefix's wine processes end before their display goes away.
  trap 'wineserver -w || true; kill $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -n1 "$displayfile")
fi
# Parallel runs on one prefix must not both create it, and a creation that was cut off
# (no system.reg yet) is done again rather than taken for a finished prefix.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 9>&- || true
  wineserver -w 9>&- || true
fi
flock -u 9
exec 9>&-
status=0
wine "$exe" "$@" || status=$?
exit $status
