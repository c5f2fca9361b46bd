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
