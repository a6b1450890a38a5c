#!/usr/bin/env bash
# Runs every benchmark binary of the build; each prints its medians and ratios. The ones
# that need a real X server start their own Xvfb; the rest draw offscreen.
set -uo pipefail
build=${1:-build}
# The Windows program's start under Wine is measured when a Windows build exists: that of
# `make windows`, else the one `make test` made.
export PINDREL_WINDOWS_EXE=
for exe in "${2:-build-win}/pindrel.exe" "$build/program-win/pindrel.exe"; do
  if [ -f "$exe" ]; then
    PINDREL_WINDOWS_EXE=$(realpath "$exe")
    break
  fi
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for b in "$build"/bench/bench_*; do
  # Programs only: the build folder keeps each benchmark's generated sources beside it.
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case $(basename "$b") in
    # Not a Google Benchmark: its own ten starts and one line.
    bench_wine_startup) "$b" || status=1 ;;
    *) "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || status=1 ;;
  esac
done
exit $status
