#!/usr/bin/env bash
# The test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then a seeded random flight of ten thousand
# frames in that build, whose trace must be byte-identical to the Release
# build's trace of the same script.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/checks/sanitizer-build.bash
frames=${SANITIZER_FLIGHT_FRAMES:-10000}

sanitizer_build
# The window tests open a display through SDL, X11 and Mesa (and the test of
# a display that is not there has SDL try its drivers), whose libraries
# leave allocations behind at exit and are unloaded by then, out of reach of
# a suppression: in those runs leak checking alone is off. The terminal test
# sends a SIGSEGV from outside to see the terminal given back, and wants the
# signal's own exit status rather than AddressSanitizer's report of it.
display_tests='^cli\.(window-|faults-display$)'
terminal_tests='^cli\.terminal-tmux$'
ctest --test-dir build/sanitize --output-on-failure -j "$(nproc)" -E "$display_tests|$terminal_tests"
ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 ctest --test-dir build/sanitize --output-on-failure \
  -j "$(nproc)" --no-tests=error -R "$display_tests"
ASAN_OPTIONS=$ASAN_OPTIONS:handle_segv=0 ctest --test-dir build/sanitize --output-on-failure \
  --no-tests=error -R "$terminal_tests"

flight=build/sanitize/random.flight
build/release/fuzz/flyover_flight 2026 "$frames" >"$flight"
build/sanitize/flyover --headless --script "$flight" --trace build/sanitize/random.trace >/dev/null
build/release/flyover --headless --script "$flight" --trace build/release/random.trace >/dev/null
cmp build/release/random.trace build/sanitize/random.trace
echo "sanitizers: $(wc -l <build/sanitize/random.trace) frames of a random flight, no report," \
  "trace byte-identical to the Release build's"
