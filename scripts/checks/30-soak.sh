#!/usr/bin/env bash
# The soak flight: a million frames of seeded random keys and mouse motion in
# the Release build, and a shorter one in the sanitizer build. Each fails on a
# crash, a changed colour map or growing resident memory.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/checks/sanitizer-build.bash

build/release/fuzz/flyover_soak --seed 1 --frames "${SOAK_FRAMES:-1000000}"
sanitizer_build flyover_soak
build/sanitize/fuzz/flyover_soak --seed 2 --frames "${SANITIZER_SOAK_FRAMES:-100000}"
