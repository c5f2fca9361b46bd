# Other landscapes end to end: seeds, and maps of one's own in the forms a
# PNG holds them (8 or 16 bits of grey, RGB, a palette) and at other sizes.
source "$(dirname "$0")/lib.sh"

# flies NAME ARGS...: 40 frames headless with a trace, exit code 0.
flies() {
  local name=$1
  shift
  run "$name" --headless --frames 40 --trace "$work/$name.trace" "$@"
  expect_code "$name" 0
  [[ $(wc -l <"$work/$name.trace" 2>/dev/null) == 40 ]] || fail "$name: not 40 frames"
}
same_trace() { cmp -s "$work/$1.trace" "$work/$2.trace" || fail "$1: not the trace of $2"; }

# --seed 0 is the original world, and 0x hex the same seed as decimal.
flies original
flies zero --seed 0
same_trace zero original
flies hex --seed 0xDEADBEEF
flies decimal --seed 3735928559
same_trace hex decimal
cmp -s "$work/hex.trace" "$work/original.trace" && fail "--seed 0xDEADBEEF: the original world"

# --seed random says its seed, which flies the same world again.
flies random --seed random
seed=$(sed -n 's/^flyover: the world of --seed \([0-9]*\)$/\1/p' "$work/random.err")
[[ -n $seed ]] || fail "--seed random said '$(<"$work/random.err")'"
flies again --seed "$seed"
same_trace again random

# The maps of seed 7, exported, fly seed 7 again; the height map alone too
# (its colours shaded again), also as 16-bit grey and as RGB.
mkdir "$work/seven"
run export --export-maps "$work/seven" --seed 7
expect_code export 0
flies seven --seed 7
flies loaded --map "$work/seven/height.png" "$work/seven/colour.png"
same_trace loaded seven
flies shaded --map "$work/seven/height.png"
same_trace shaded seven
# The header's bit depth, colour type and interlace method.
header() { od -An -tu1 -j24 -N5 "$1" | awk '{print $1, $2, $5}'; }
rgb=(-define png:color-type=2)
convert "$work/seven/height.png" -define png:bit-depth=16 -define png:color-type=0 \
  "$work/height16.png"
convert "$work/seven/height.png" "${rgb[@]}" "$work/height-rgb.png"
convert "$work/seven/colour.png" "${rgb[@]}" "$work/colour-rgb.png"
convert "$work/height16.png" -interlace PNG -define png:bit-depth=16 -define png:color-type=0 \
  "$work/interlaced.png"
for made in "height16 16 0 0" "height-rgb 8 2 0" "colour-rgb 8 2 0" "interlaced 16 0 1"; do
  read -r name form <<<"$made"
  [[ $(header "$work/$name.png") == "$form" ]] || fail "$name.png is $(header "$work/$name.png")"
done
flies wide --map "$work/height16.png"
same_trace wide seven
flies rgb --map "$work/height-rgb.png" "$work/colour-rgb.png"
same_trace rgb seven
flies interlaced --map "$work/interlaced.png"
same_trace interlaced seven

# Other sizes fly, exact and enhanced, with and without colours.
for size in 64x64 300x200 1024x1024; do
  convert "$work/seven/height.png" -resize "$size!" "$work/h$size.png"
  convert "$work/seven/colour.png" -filter point -resize "$size!" "${rgb[@]}" "$work/c$size.png"
  flies "map$size" --map "$work/h$size.png" "$work/c$size.png"
  flies "shaded$size" --map "$work/h$size.png"
  run "enhanced$size" --headless --frames 10 --map "$work/h$size.png" --enhanced=640x400 \
    --screenshot "$work/e$size.png"
  expect_code "enhanced$size" 0
  [[ $(identify -format %wx%h "$work/e$size.png" 2>/dev/null) == 640x400 ]] ||
    fail "$size: no enhanced picture"
done
finish
