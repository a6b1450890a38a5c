#!/usr/bin/env bash
# Runs one Windows test binary under Wine, headless. The prefix is made on first use.
set -euo pipefail
exe=$1; shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
: "${WINEPREFIX:?WINEPREFIX must be set}"
if [ ! -d "$WINEPREFIX" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
status=0
wine "$exe" "$@" || status=$?
exit $status
