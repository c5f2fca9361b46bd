#!/usr/bin/env bash
# The web build in a browser: builds the page, runs the same flights with
# the native program, and has headless Chromium fly the page and compare
# (web/browser-test.mjs). Anything missing is a failure, not a skip.
set -euo pipefail
cd "$(dirname "$0")/../.."
flyover=build/release/flyover
source scripts/checks/builds.bash
require_built web "the Release build" "$flyover"
work=build/web-check
rm -rf "$work"
mkdir -p "$work/native"

web/build.sh "$work/page"

# The reference flight's length: no input, 120 frames.
frames=120
echo "$frames" >"$work/native/frames"
"$flyover" --headless --frames "$frames" --trace "$work/native/trace" \
  --screenshot "$work/native/last.png" >/dev/null
"$flyover" --headless --frames "$frames" --enhanced=640x400 --screenshot "$work/native/enhanced.png" >/dev/null
# Another world, by its seed and by its exported maps.
"$flyover" --headless --frames "$frames" --seed 7 --trace "$work/native/seed7.trace" >/dev/null
"$flyover" --export-maps "$work/native" --seed 7 >/dev/null
code=0
"$flyover" --headless --frames 1 --memory 150000 >"$work/native/low-memory.out" || code=$?
if [[ $code -ne 203 ]]; then
  echo "50-web: the native run with too little memory gave exit code $code, not 203" >&2
  exit 1
fi

(cd web && npm ci --no-audit --no-fund --loglevel=error)
node web/browser-test.mjs "$work/page" "$work/native" "$work/page.png"
