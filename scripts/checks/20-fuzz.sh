#!/usr/bin/env bash
# Each fuzz target for about a minute from its seed corpus; a finding fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
fuzz/run.sh "${FUZZ_SECONDS:-60}"
