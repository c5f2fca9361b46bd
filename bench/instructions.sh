#!/usr/bin/env bash
# Instructions per frame, counted by valgrind's callgrind, which counts the
# same on every run. Start-up is excluded: two headless flights of different
# lengths are counted and their difference is divided by the difference of
# their frame counts. Per layer the same difference is taken of the
# functions' inclusive counts.
# "rest" is what the frame spends outside the listed layers: the haze, the
# column reset and the camera, which the compiler inlines.
#   bench/instructions.sh [BINARY]     default build/release/flyover
set -euo pipefail
binary=${1:-build/release/flyover}
short=${SHORT_FRAMES:-40}
long=${LONG_FRAMES:-200}
[[ -x "$binary" ]] || { echo "instructions.sh: $binary: no such program" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The layers, as function names in callgrind's inclusive report; the sky
# and the slices under the name of the render path the program chose
# (DrawSkyAvx2, or DrawSky for the scalar path).
layers=(RenderFrameWith DrawSky DrawSlice DrawBall StampShadow RestoreShadow DrawCaption
        PresentFrame)

# Writes "layer count" lines for a flight of N frames in the given detail.
count() {
  local detail=$1 frames=$2 out="$work/$1.$2"
  {
    [[ $detail == low ]] && echo "key !"  # takes effect from frame 2 on
    echo "frames $frames"
  } >"$out.flight"
  valgrind --tool=callgrind --callgrind-out-file="$out.cg" \
    "$binary" --headless --script "$out.flight" >/dev/null 2>"$out.log"
  echo "total $(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out.log")"
  callgrind_annotate --inclusive=yes --threshold=100 "$out.cg" >"$out.txt"
  for layer in "${layers[@]}"; do
    # The inclusive count of the layer's function.
    local n
    n=$(awk -v name="$layer" '$0 ~ ":" name "(Sse2|Avx2|Neon)?\\(" { gsub(",", "", $1); print $1; exit }' \
      "$out.txt")
    echo "$layer ${n:-0}"
  done
}

printf '%-14s %12s %12s\n' "per frame" high low
declare -A per
for detail in high low; do
  count "$detail" "$short" >"$work/$detail.a"
  count "$detail" "$long" >"$work/$detail.b"
  while read -r name a && read -r _ b <&3; do
    per[$detail.$name]=$(( (b - a) / (long - short) ))
  done <"$work/$detail.a" 3<"$work/$detail.b"
done
for detail in high low; do
  # The haze, the column reset and the camera are inlined into the frame.
  rest=${per[$detail.RenderFrameWith]}
  for name in "${layers[@]:1}"; do rest=$(( rest - per[$detail.$name] )); done
  per[$detail.rest]=$rest
done
for name in total "${layers[@]}" rest; do
  printf '%-14s %12s %12s\n' "$name" "${per[high.$name]}" "${per[low.$name]}"
done
