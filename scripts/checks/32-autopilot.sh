#!/usr/bin/env bash
# The autopilot's long flight: 100,000 frames of the program flown by the
# pilot, with and without a mouse, in the Release build. It must never end by
# itself, never type Esc or Ctrl-Break, never stand still for 700 frames,
# turn within its bounds and fly every direction, both detail levels and slow
# and fast stretches.
set -euo pipefail
cd "$(dirname "$0")/../.."
tests=build/release/flyover_tests
source scripts/checks/builds.bash
require_built autopilot "the Release build" "$tests"
frames=${AUTOPILOT_FRAMES:-100000}
out=$(FLYOVER_AUTOPILOT_FRAMES=$frames "$tests" --gtest_brief=1 \
  --gtest_filter='Autopilot.FliesAnEndlessGentleVariedFlight*') || { echo "$out" >&2; exit 1; }
# A filter that matches nothing passes too: both flights must have run.
if ! grep -q '^\[  PASSED  \] 2 tests\.$' <<<"$out"; then
  echo "$out" >&2
  echo "autopilot: the flight tests did not run" >&2
  exit 1
fi
echo "autopilot: $frames frames flown with a mouse and $frames without"
