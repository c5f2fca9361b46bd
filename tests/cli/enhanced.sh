# The enhanced picture headless: the exact program runs underneath, so every
# golden flight gives its trace, every field of it, whatever the picture's
# size; what is written is the enhanced picture at the size asked for.
source "$(dirname "$0")/lib.sh"
golden=${FIXTURES:?}/golden

size() { identify -format '%wx%h' "$1" 2>/dev/null; }

# The trace of each flight with the enhanced picture equals the trace
# without it; the screenshot is the enhanced picture. Every flight at
# 640 x 400, the shortest also at 1920 x 1080 (the longer ones there would
# take minutes in the Debug and sanitizer builds).
for flown in idle:640x400 n1-chaos:640x400 n5-break:640x400 n7-low:640x400 idle:1920x1080; do
  flight=${flown%%:*} wh=${flown#*:}
  run "$flight-$wh" --headless --script "$golden/$flight.flight" --enhanced="$wh" --threads 8 \
    --trace "$work/$flight-$wh.trace" --screenshot "$work/$flight-$wh.png"
  expect_code "$flight-$wh" 0
  cmp -s "$work/$flight-$wh.trace" "$golden/$flight.trace" ||
    fail "$flight at $wh: the trace differs from the exact flight's"
  [[ $(size "$work/$flight-$wh.png") == "$wh" ]] || fail "$flight at $wh: the screenshot is not $wh"
done

# Every frame written, as a PNG or into the recording, at the size asked
# for, and not the exact picture enlarged.
mkdir "$work/frames" "$work/exact"
run frames --headless --frames 3 --enhanced=800x450 --threads 1 --png "$work/frames" \
  --record "$work/flight.gif"
expect_code frames 0
run exact --headless --frames 3 --png "$work/exact"
for n in 1 2 3; do
  [[ $(size "$work/frames/frame-00000$n.png") == 800x450 ]] || fail "frame $n is not 800x450"
done
[[ -e "$work/frames/frame-000004.png" ]] && fail "a fourth frame was written"
[[ $(identify -format '%wx%h\n' "$work/flight.gif" | sort -u) == 800x450 ]] ||
  fail "the recording's frames are not 800x450"
[[ $(identify "$work/flight.gif" | wc -l) == 3 ]] || fail "the recording has not 3 frames"
# The exact frame enlarged to the same size differs from the enhanced one
# in many pixels, though both show the same scene.
convert "$work/exact/frame-000003.png" -filter point -resize '800x450!' "$work/enlarged.png"
differing=$(compare -metric AE "$work/enlarged.png" "$work/frames/frame-000003.png" null: 2>&1)
((${differing%% *} > 800 * 450 / 10)) || fail "the enhanced frame is the exact one enlarged"

# Wrong sizes and combinations: exit 2, one line, nothing written.
sizes="is not a size WxH from 320x200 to 7680x4320"
while IFS='|' read -r message arguments; do
  read -ra words <<<"$arguments"
  run refused "${words[@]}"
  expect_code refused 2
  expect_out refused ""
  expect_err refused "flyover: $message"
done <<EOT
--enhanced: '319x200' $sizes|--headless --frames 1 --enhanced=319x200
--enhanced: '320x199' $sizes|--headless --frames 1 --enhanced=320x199
--enhanced: '7681x4320' $sizes|--headless --frames 1 --enhanced=7681x4320
--enhanced: '640' $sizes|--headless --frames 1 --enhanced=640
--enhanced: '640x' $sizes|--headless --frames 1 --enhanced=640x
--enhanced: 'x400' $sizes|--headless --frames 1 --enhanced=x400
--enhanced needs a size in a headless run: --enhanced=WxH|--headless --frames 1 --enhanced
--widescreen needs --enhanced without a size: a picture of WxH keeps its shape|--window --enhanced=640x400 --widescreen
--widescreen is for the window only|--headless --frames 1 --enhanced=640x400 --widescreen
--enhanced is for the window and headless runs only|--terminal --enhanced
--threads: '0' is not a whole number from 1 to 64|--headless --frames 1 --threads 0
--threads: '65' is not a whole number from 1 to 64|--headless --frames 1 --threads=65
EOT

finish
