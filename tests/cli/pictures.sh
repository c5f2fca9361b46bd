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
expect_err no-dir "flyover: $work/missing: no such directory"

# Outputs that cannot be created are found before the run: nothing is
# written, not even a trace opened beside them.
run no-folder --headless --frames 1 --screenshot "$work/missing/shot.png"
expect_code no-folder 2
expect_out no-folder ""
expect_err no-folder "flyover: $work/missing/shot.png: no folder $work/missing to write it in"
run no-recording --headless --frames 1 --trace "$work/trace" --record "$work/missing/r.gif"
expect_code no-recording 2
[[ -e "$work/trace" ]] && fail "no-recording: a trace file was left behind"

# Outputs that fail while written: each is named once, on a line of its own
# (libpng says nothing of its own), exit code 4, and no half-written file is
# left; a device such as /dev/full stays where it is.
run full-device --headless --frames 2 --screenshot /dev/full
expect_code full-device 4
expect_err full-device "flyover: /dev/full: No space left on device"
[[ -c /dev/full ]] || fail "full-device: /dev/full is gone"
mkdir "$work/small"
# Past the file-size limit (SIGXFSZ is the program's to ignore) as on a
# full disk.
(
  ulimit -f 16
  "$flyover" --headless --frames 40 --screenshot "$work/small/shot.png" \
    --record "$work/small/flight.gif" >/dev/null 2>"$work/small.err"
  echo $? >"$work/small.code"
  "$flyover" --headless --frames 4000 --trace "$work/small/t.trace" \
    >/dev/null 2>"$work/small-trace.err"
  echo $? >"$work/small-trace.code"
)
expect_code small 4
expect_err small "flyover: $work/small/flight.gif: File too large
flyover: $work/small/shot.png: File too large"
expect_code small-trace 4
expect_err small-trace "flyover: $work/small/t.trace: File too large"
[[ -z $(ls "$work/small") ]] || fail "small: half-written files left: $(ls "$work/small")"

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
