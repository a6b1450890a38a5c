#!/usr/bin/env bash
# Runs every benchmark binary of the build; each prints its medians and ratios. The ones
# that need a real X server start their own Xvfb; the rest draw offscreen.
set -uo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || status=1
done
exit $status
