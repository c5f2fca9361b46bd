#!/usr/bin/env bash
# Instructions per enhanced frame, counted by valgrind's callgrind, which
# counts the same on every run. The flight and the first picture (which
# works out the world's cells and the size's tables) are left out: the same
# flight is drawn twice, its last SHORT and its last LONG scenes each drawn
# whole, and the difference of the counts is divided by LONG - SHORT.
#   bench/enhanced-instructions.sh [BINARY [WIDTH HEIGHT [THREADS]]]
# default build/release/flyover_enhanced_picture, 1920 x 1080, 1 thread.
set -euo pipefail
binary=${1:-build/release/flyover_enhanced_picture}
width=${2:-1920}
height=${3:-1080}
threads=${4:-1}
short=${SHORT_FRAMES:-2}
long=${LONG_FRAMES:-12}
[[ -f "$binary" && -x "$binary" ]] || { echo "enhanced-instructions.sh: $binary: no such program" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "enhanced-instructions.sh: valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions of a run that draws the last N scenes of 200 frames.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.cg" \
    "$binary" "$work/$1.png" "$width" "$height" 200 bench/flight.flight "$1" "$threads" \
    >/dev/null 2>"$work/$1.log"
  local n
  n=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$1.log")
  [[ -n "$n" ]] || { echo "enhanced-instructions.sh: $binary drew no frames: $(tail -1 "$work/$1.log")" >&2; exit 1; }
  echo "$n"
}
a=$(count "$short")
b=$(count "$long")
echo "instructions per ${width} x ${height} frame on $threads thread(s): $(( (b - a) / (long - short) ))"
