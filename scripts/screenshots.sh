#!/usr/bin/env bash
# Renews the README's pictures, docs/screenshots/*.png, from the real program under Xvfb.
# Usage: scripts/screenshots.sh [build folder, default build]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
cmake --build "$build" -j"$(nproc)" --target pindrel pindrel_screenshots
"$build/tests/e2e/screenshots/pindrel_screenshots" "$here/docs/screenshots"
