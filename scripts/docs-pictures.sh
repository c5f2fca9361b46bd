#!/usr/bin/env bash
# Makes the README's pictures with the headless mode: docs/flight.png (the
# last frame of docs/flight.flight), docs/flight.gif (all of it, played at
# 25 frames a second to keep the file small), and the same last frame in the
# enhanced picture: docs/flight-enhanced.jpg (1920 x 1080) and
# docs/flight-enhanced-4x3.jpg (1440 x 1080, the exact frame's view), in
# JPEG to keep them small; and crops of the sky and of a silhouette at 4x,
# the enhanced picture as it was in the palette (docs/flight-enhanced-palette.png,
# kept from then) on the left, in true colour on the right.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target flyover >/dev/null
build/release/flyover --headless --script docs/flight.flight --fps 25 \
  --screenshot docs/flight.png --record docs/flight.gif >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 1920x1080:flight-enhanced 1440x1080:flight-enhanced-4x3; do
  build/release/flyover --headless --script docs/flight.flight --enhanced="${size%%:*}" \
    --screenshot "$work/${size#*:}.png" >/dev/null
  convert "$work/${size#*:}.png" -quality 90 "docs/${size#*:}.jpg"
done
for crop in sky:160x90+800+20 silhouette:160x90+880+515; do
  for picture in docs/flight-enhanced-palette.png "$work/flight-enhanced.png"; do
    convert "$picture" -crop "${crop#*:}" +repage -filter point -resize 400% "$work/$(basename "$picture").crop.png"
  done
  convert "$work/flight-enhanced-palette.png.crop.png" "$work/flight-enhanced.png.crop.png" \
    -background white -splice 8x0 +append -chop 8x0 "docs/enhanced-${crop%%:*}-4x.png"
done
ls -l docs/flight.png docs/flight.gif docs/flight-enhanced*.jpg docs/enhanced-*-4x.png
