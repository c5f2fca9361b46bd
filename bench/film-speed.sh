#!/usr/bin/env bash
# A film of a flight against the clock: a 60-second flight of the autopilot
# (4200 ticks at 70 a second) recorded headless at 1920 x 1080, 60 pictures
# a second, to .mp4, on four cores (taskset) with the enhanced picture on
# four threads; the wall time, and with perf where the processor's time
# goes: the renderer (flyover's own code), the picture's colours into RGB
# (FilmRecorder), the conversion to yuv420p (libswscale) and the encoder
# (libx264).
#   bench/film-speed.sh [FLYOVER] [SECONDS]
set -euo pipefail
flyover=$(realpath "${1:-build/release/flyover}")
seconds=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run=(taskset -c 0-3 "$flyover" --headless --autopilot --frames $((seconds * 70))
  --enhanced=1920x1080 --record-rate 60 --threads 4 --record "$work/film.mp4")
/usr/bin/time -o "$work/time" -f '%e %U %S' "${run[@]}" >/dev/null
read -r wall user system <"$work/time"
echo "a ${seconds}-second flight at 1920x1080, 60 a second: ${wall} s wall, ${user} s user," \
  "${system} s system; $(stat -c %s "$work/film.mp4") bytes"
command -v perf >/dev/null || exit 0
perf record -q -F 199 -o "$work/perf.data" -- "${run[@]}" >/dev/null 2>&1
perf report -i "$work/perf.data" --sort dso,sym --stdio 2>/dev/null | awk '
  /^ *[0-9.]+%/ {
    share = $1 + 0
    if ($2 ~ /libx264/) part = "encode (libx264)"
    else if ($2 ~ /libswscale/) part = "convert to yuv420p (libswscale)"
    else if ($0 ~ /FilmRecorder/) part = "colours to RGB (FilmRecorder)"
    else if ($2 == "flyover") part = "render (flyover)"
    else part = "other (kernel, C library)"
    parts[part] += share
  }
  END { for (p in parts) printf "  %5.1f%%  %s\n", parts[p], p }' | sort -rn
