#!/usr/bin/env bash
# Installs what is missing, builds the program alone (no tests, no
# benchmarks) in build/fly and starts the fly-over in the current folder, so
# that relative paths in the arguments mean what they mean here.
# Arguments are passed on to the program (see --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Said on stderr, so that a first run's wait is not taken for a hang.
[[ -x "$root/build/fly/flyover" ]] || echo "building flyover (first run, about 20 s)" >&2
cmake -S "$root" -B "$root/build/fly" -DCMAKE_BUILD_TYPE=Release -DFLYOVER_TESTS=OFF \
  -DFLYOVER_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build/fly" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target flyover >/dev/null
exec "$root/build/fly/flyover" "$@"
