# Pictures of a headless run and of the landscape.
source "$(dirname "$0")/lib.sh"

size() { identify -format '%wx%h' "$1" 2>/dev/null; }

mkdir "$work/frames"
run frames --headless --frames 3 --png "$work/frames" --screenshot "$work/last.png"
expect_code frames 0
for n in 1 2 3; do
  [[ $(size "$work/frames/frame-00000$n.png") == 320x200 ]] || fail "frame $n is not a 320x200 picture"
done
[[ -e "$work/frames/frame-000004.png" ]] && fail "a fourth frame was written"
cmp -s "$work/last.png" "$work/frames/frame-000003.png" || fail "the screenshot is not the last frame"

run no-dir --headless --frames 1 --png "$work/missing"
expect_code no-dir 2
expect_err no-dir "flyover: $work/missing: not a directory"

mkdir "$work/maps"
run maps --export-maps "$work/maps"
expect_code maps 0
expect_out maps $'............\nwrote '"$work/maps/height.png and $work/maps/colour.png"
[[ $(size "$work/maps/height.png") == 256x256 && $(size "$work/maps/colour.png") == 256x256 ]] ||
  fail "the maps are not 256x256 pictures"
# Row 0 at the top: cell (0, 0) has height 116.
[[ $(convert "$work/maps/height.png" -format '%[fx:int(255*p{0,0}.r)]' info:) == 116 ]] ||
  fail "height.png does not start with height 116"

finish
