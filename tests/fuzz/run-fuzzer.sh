#!/usr/bin/env bash
# run-fuzzer.sh <fuzzer executable> <seconds> <corpus name>
# Runs one fuzz target for a bounded time over the seed corpus of the source tree and a
# working corpus beside the executable (new inputs go there, never into the source tree).
# Crashing inputs land in <exe dir>/artifacts/<name>/. Exits non-zero on any finding.
set -euo pipefail
exe=$1
seconds=$2
name=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$exe")/corpus/$name
artifacts=$(dirname "$exe")/artifacts/$name
mkdir -p "$work" "$artifacts"
# Each run writes its files anew; memory-backed, that costs a fifth of the time.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 -dict="$here/json.dict" -artifact_prefix="$artifacts/" \
  "$work" "$here/corpus/$name"
