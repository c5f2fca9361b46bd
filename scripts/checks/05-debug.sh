#!/usr/bin/env bash
# The same tests in a Debug build: frames must not depend on optimisation.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DFLYOVER_BENCHMARKS=OFF >/dev/null
cmake --build build/debug -j "$(nproc)"
ctest --test-dir build/debug --output-on-failure -j "$(nproc)"
