#!/usr/bin/env bash
# Makes the README's pictures with the headless mode: docs/flight.png (the
# last frame of docs/flight.flight), docs/flight.gif (all of it, played at
# 25 frames a second to keep the file small), and the same last frame in the
# enhanced picture: docs/flight-enhanced.jpg (1920 x 1080) and
# docs/flight-enhanced-4x3.jpg (1440 x 1080, the exact frame's view), in
# JPEG to keep them small; crops of the sky and of a silhouette at 4x, the
# enhanced picture as it was in the palette (docs/flight-enhanced-palette.png,
# kept from then) on the left, in true colour on the right; the same flight
# over other worlds, docs/world-seed-N.png, and over a height map drawn here
# by formula, docs/terraces-height.png (512 x 512, the picture wrapping at
# its edges as the map does): docs/world-terraces.png; and the flight as a
# film of the enhanced picture at 640 x 480, 50 pictures a second,
# docs/flight.mp4.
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
    convert "$picture" -crop "${crop#*:}" +repage -filter point -resize 400% \
      "$work/$(basename "$picture").crop.png"
  done
  convert "$work/flight-enhanced-palette.png.crop.png" "$work/flight-enhanced.png.crop.png" \
    -background white -splice 8x0 +append -chop 8x0 "docs/enhanced-${crop%%:*}-4x.png"
done
for seed in 1 99 0xDEADBEEF; do
  build/release/flyover --headless --script docs/flight.flight --seed "$seed" \
    --screenshot "docs/world-seed-$seed.png" >/dev/null
done
# Rolling hills of three waves, cut into seven terraces with smooth risers.
convert -size 512x512 xc: -fx 'pa=i*2*pi/512; pb=j*2*pi/512;
  hh=7*(0.5+0.22*sin(2*pa+1.5*sin(pb))+0.16*sin(3*pb+sin(2*pa))+0.08*sin(8*pa)*cos(6*pb));
  ff=hh-floor(hh); (floor(hh)+ff*ff*ff*(6*ff*ff-15*ff+10))/7' \
  -colorspace gray -depth 8 -strip -define png:color-type=0 docs/terraces-height.png
build/release/flyover --headless --script docs/flight.flight --map docs/terraces-height.png \
  --screenshot docs/world-terraces.png >/dev/null
ls -l docs/world-*.png docs/terraces-height.png
build/release/flyover --headless --script docs/flight.flight --fps 25 --enhanced=640x480 \
  --record-rate 50 --record-quality 23 --record docs/flight.mp4 >/dev/null
ls -l docs/flight.png docs/flight.gif docs/flight-enhanced*.jpg docs/enhanced-*-4x.png docs/flight.mp4
