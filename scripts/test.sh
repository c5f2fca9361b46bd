#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the unit
# and end-to-end tests of the Release build, then every check in
# scripts/checks/ in name order (each one a script that exits non-zero on a
# finding).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFLYOVER_TESTS=ON \
  -DFLYOVER_BENCHMARKS=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"

for check in scripts/checks/*.sh; do
  [[ -e "$check" ]] || continue
  echo "== $check"
  bash "$check"
done
