#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them side by side for SECONDS each
# (default 60), starting from the seed corpora in fuzz/seeds/.
#   fuzz/run.sh [SECONDS [TARGET...]]    TARGET: FlightScript, RenderFrame,
#                                        CommandLine, Settings, Enhanced
# Inputs that reach new code are kept in fuzz/corpus-TARGET/ (not
# committed). A finding fails the run; the input that caused it is left in
# build/fuzz/findings/ and the report in build/fuzz/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
((${#targets[@]})) || targets=(FlightScript RenderFrame CommandLine Settings Enhanced)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLYOVER_FUZZ=ON \
  -DFLYOVER_TESTS=OFF -DFLYOVER_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null
mkdir -p build/fuzz/findings

pids=()
for target in "${targets[@]}"; do
  mkdir -p "fuzz/corpus-$target"
  build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$target-" "fuzz/corpus-$target" "fuzz/seeds/$target" \
    >"build/fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for k in "${!targets[@]}"; do
  target=${targets[$k]}
  log=build/fuzz/$target.log
  if wait "${pids[$k]}"; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target: $executions executions in ${seconds} s, no finding"
  else
    failed=1
    grep -E "ERROR|runtime error|property violated|Test unit written" "$log" || tail -n 30 "$log"
    echo "fuzz: $target: FINDING, see $log"
  fi
done
exit "$failed"
