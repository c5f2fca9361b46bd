#!/usr/bin/env bash
# Remakes the program's icons, packaging/icons/flyover-SIZE.png, from its own
# picture: frame 200 of the flight with no input, the ball over the hills,
# cut to a square with square pixels (as --square-pixels shows it: the ball
# is round) and scaled to each size of the desktop's hicolor theme. Needs
# ImageMagick (scripts/setup.sh test); the build only installs the results.
#   scripts/make-icons.sh [FLYOVER]     (default: the run command's build)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v convert >/dev/null ||
  { echo "make-icons.sh: ImageMagick's convert is missing (scripts/setup.sh test)" >&2; exit 2; }
flyover=${1:-build/fly/flyover}
[[ -n ${1:-} ]] || scripts/fly.sh --version >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$flyover" --headless --frames 200 --screenshot "$work/frame.png" >/dev/null
# 120 x 120 pixels around the ball and its shadow, clear of the caption,
# enlarged whole-pixel first so that the large sizes stay crisp.
convert "$work/frame.png" -crop 120x120+100+28 +repage -filter point -resize 600x600 \
  "$work/square.png"
mkdir -p packaging/icons
for size in 16 22 24 32 48 64 128 256; do
  convert "$work/square.png" -filter Lanczos -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "packaging/icons/flyover-$size.png"
done
