#!/usr/bin/env bash
# Frames must not depend on the compiler's choice of instructions: a build
# for this very processor (-march=native), the Debug build and the Release
# build fly the benchmark flight in both detail levels and the idle flight,
# and their traces must be the same (the idle one also the golden trace).
set -euo pipefail
cd "$(dirname "$0")/../.."
release=build/release/flyover
debug=build/debug/flyover
source scripts/checks/builds.bash
require_built native "the Release and Debug builds" "$release" "$debug"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-march=native \
  -DFLYOVER_TESTS=OFF -DFLYOVER_BENCHMARKS=OFF >/dev/null
cmake --build build/native -j "$(nproc)" --target flyover >/dev/null
native=build/native/flyover

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp bench/flight.flight "$work/high.flight"
{
  echo "key !"
  cat bench/flight.flight
} >"$work/low.flight"
golden=()
for flight in tests/fixtures/golden/*.flight; do
  name=$(basename "$flight" .flight)
  golden+=("$name")
  cp "$flight" "$work/$name.flight"
  cp "tests/fixtures/golden/$name.trace" "$work/$name.golden"
done

failed=0
for flight in high low "${golden[@]}"; do
  for build in release debug native; do
    program=build/$build/flyover
    # shellcheck disable=SC2046 # the world's options, word by word
    "$program" --headless --fps 0 --script "$work/$flight.flight" $(world_of "$flight") \
      --trace "$work/$flight.$build" >/dev/null
  done
  others=(debug native)
  [[ -f $work/$flight.golden ]] && others+=(golden)
  for build in "${others[@]}"; do
    if ! cmp -s "$work/$flight.release" "$work/$flight.$build"; then
      echo "native: the $build trace of the $flight flight differs:" >&2
      diff "$work/$flight.release" "$work/$flight.$build" | head -5 >&2
      failed=1
    fi
  done
  echo "native: $flight flight, $(wc -l <"$work/$flight.release") frames, the same in every build"
done
exit "$failed"
