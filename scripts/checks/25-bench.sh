#!/usr/bin/env bash
# The benchmarks and the instruction count run, briefly: a short run of
# every benchmark, and instructions per frame over short flights.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/release/flyover_bench
flyover=build/release/flyover
source scripts/checks/builds.bash
require_built bench "the Release build" "$bench" "$flyover"
"$bench" --benchmark_min_time=0.01 >/dev/null
counts=$(SHORT_FRAMES=4 LONG_FRAMES=12 bench/instructions.sh "$flyover")
echo "$counts"
# Every layer of the frame is counted: no layer may come out as nothing.
if awk 'NR > 1 && $2 + 0 <= 0 && $1 != "rest" { bad = 1 } END { exit !bad }' <<<"$counts"; then
  echo "bench: a layer has no instructions counted" >&2
  exit 1
fi
# The enhanced frame's count, small and short.
picture=build/release/flyover_enhanced_picture
require_built bench "the Release build" "$picture"
enhanced=$(SHORT_FRAMES=1 LONG_FRAMES=3 bench/enhanced-instructions.sh "$picture" 640 400)
echo "$enhanced"
if ! awk '{ n = $NF } END { exit !(n > 0) }' <<<"$enhanced"; then
  echo "bench: the enhanced frame has no instructions counted" >&2
  exit 1
fi
