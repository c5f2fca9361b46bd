#!/usr/bin/env bash
# The program built with ThreadSanitizer (clang, in build/threads), where
# any report of a data race ends the run with exit code 66: the enhanced
# picture on 8 threads beside the recorder's thread, whose trace must be
# the Release build's; an interrupt mid-flight, and a recording stalled in
# a FIFO nobody opens given up; --smooth in the window under a virtual X
# server.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/checks/builds.bash
require_built threads "the Release build" build/release/flyover
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:exitcode=66:second_deadlock_stack=1}
CC=clang CXX=clang++ cmake -S . -B build/threads -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLYOVER_THREAD_SANITIZE=ON -DFLYOVER_TESTS=OFF -DFLYOVER_BENCHMARKS=OFF >/dev/null
cmake --build build/threads -j "$(nproc)" --target flyover >/dev/null
flyover=build/threads/flyover
work=$(mktemp -d)
xvfb=
trap '[[ -n $xvfb ]] && kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

# ends PID WANT WHAT: waits up to a minute for PID to end with WANT.
ends() {
  local code=0
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -s KILL "$1"
    echo "threads: $3: still running after a minute" >&2
    exit 1
  fi
  wait "$1" || code=$?
  if [[ $code != "$2" ]]; then
    echo "threads: $3: exit code $code, expected $2" >&2
    sed 's/^/  /' "$work/err" >&2
    exit 1
  fi
}

# Eight threads draw the enhanced picture, a ninth encodes the recording.
"$flyover" --headless --frames 200 --enhanced=640x400 --threads 8 --trace "$work/t.trace" \
  --record "$work/t.gif" >/dev/null 2>"$work/err" &
ends $! 0 "the enhanced picture on 8 threads"
build/release/flyover --headless --frames 200 --trace "$work/release.trace" >/dev/null
cmp -s "$work/t.trace" "$work/release.trace" ||
  { echo "threads: the trace is not the Release build's" >&2; exit 1; }

# SIGINT mid-flight, once the trace is under way.
"$flyover" --headless --frames 4294967295 --enhanced=320x200 --threads 8 \
  --trace "$work/s.trace" --record "$work/s.gif" >/dev/null 2>"$work/err" &
pid=$!
for _ in $(seq 600); do
  [[ -s "$work/s.trace" ]] && break
  sleep 0.1
done
kill -s INT "$pid"
ends "$pid" 255 "SIGINT mid-flight"

# A recording nobody takes, the frame loop waiting for its queue: SIGTERM
# gives it up, waking its thread.
mkfifo "$work/unopened"
"$flyover" --headless --frames 4294967295 --enhanced=320x200 --threads 8 \
  --record "$work/unopened" --trace "$work/u.trace" >/dev/null 2>"$work/err" &
pid=$!
for _ in $(seq 600); do
  (($({ wc -l <"$work/u.trace"; } 2>/dev/null || echo 0) >= 40)) && break
  sleep 0.1
done
kill -s TERM "$pid"
ends "$pid" 255 "SIGTERM with the recording stalled"

# --smooth in the window: pictures between the ticks on 8 threads.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
DISPLAY=":$(head -1 "$work/display")" XDG_CONFIG_HOME="$work/config" \
  "$flyover" --enhanced --smooth --threads 8 --frames 140 --trace "$work/w.trace" \
  >/dev/null 2>"$work/err" &
ends $! 0 "--smooth in the window"
cmp -s "$work/w.trace" <(head -140 "$work/release.trace") ||
  { echo "threads: the window's trace is not the Release build's" >&2; exit 1; }
echo "threads: no data race in 4 runs (8 render threads, the recorder, an interrupt," \
  "a stalled recording given up, --smooth in the window)"
