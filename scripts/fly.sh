#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the fly-over.
# Arguments are passed on to the program (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The same configuration as the test command's, so that either can follow the
# other in one build folder; only the program itself is built here.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFLYOVER_TESTS=ON \
  -DFLYOVER_BENCHMARKS=ON >/dev/null
cmake --build build/release -j "$(nproc)" --target flyover >/dev/null
exec build/release/flyover "$@"
