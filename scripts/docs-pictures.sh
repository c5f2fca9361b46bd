#!/usr/bin/env bash
# Makes the README's pictures with the headless mode: docs/flight.png (the
# last frame of docs/flight.flight), docs/flight.gif (all of it, played at
# 25 frames a second to keep the file small), and the same last frame in the
# enhanced picture: docs/flight-enhanced.png (1920 x 1080) and
# docs/flight-enhanced-4x3.png (1440 x 1080, the exact frame's view); and
# docs/flight.mp4, the flight as a film of the enhanced picture at 640 x 480,
# 50 pictures a second.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target flyover >/dev/null
build/release/flyover --headless --script docs/flight.flight --fps 25 \
  --screenshot docs/flight.png --record docs/flight.gif >/dev/null
for size in 1920x1080:flight-enhanced 1440x1080:flight-enhanced-4x3; do
  build/release/flyover --headless --script docs/flight.flight --enhanced="${size%%:*}" \
    --screenshot "docs/${size#*:}.png" >/dev/null
done
build/release/flyover --headless --script docs/flight.flight --fps 25 --enhanced=640x480 \
  --record-rate 50 --record-quality 23 --record docs/flight.mp4 >/dev/null
ls -l docs/flight.png docs/flight.gif docs/flight-enhanced.png docs/flight-enhanced-4x3.png \
  docs/flight.mp4
