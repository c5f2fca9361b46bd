#!/usr/bin/env bash
# Makes the README's pictures with the headless mode: docs/flight.png (the
# last frame of docs/flight.flight) and docs/flight.gif (all of it, played
# at 25 frames a second to keep the file small).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target flyover >/dev/null
build/release/flyover --headless --script docs/flight.flight --fps 25 \
  --screenshot docs/flight.png --record docs/flight.gif >/dev/null
ls -l docs/flight.png docs/flight.gif
