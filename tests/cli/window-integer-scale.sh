#!/usr/bin/env bash
# --integer-scale: each of the 200 picture rows equally tall and each column
# equally wide. The window's whole picture, bars included, must equal the
# headless picture of the same frame enlarged by whole factors per axis and
# centred on black, pixel for pixel: 5 x 6 where it fits (the 1.2 pixel
# shape exactly), otherwise the pair nearest that shape.
source "$(dirname "$0")/../window/xvfb.sh"

# The window's picture, once it is WIDTH x HEIGHT, must be the picture
# enlarged X x Y times and centred on black.
shows_whole_scale() {
  local width=$1 height=$2 x=$3 y=$4 shot=$5
  local wide=$((320 * x)) tall=$((200 * y))
  convert -size "${width}x${height}" xc:black \( "$shot" -sample "${wide}x${tall}!" \) \
    -geometry "+$(((width - wide) / 2))+$(((height - tall) / 2))" -composite \
    "$work/expected.png"
  # At the screen's corner, so that no part of the window is off screen.
  xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
  local differ=
  # Waits for the picture to be drawn again at the new size.
  for _ in $(seq 100); do
    capture "$work/capture.png"
    differ=$(compare -metric AE "$work/capture.png" "$work/expected.png" null: 2>&1 || true)
    [[ $differ == 0 ]] && break
    sleep 0.05
  done
  [[ $differ == 0 ]] || fail "$width x $height: $differ pixels differ from $x x $y times the picture"
  echo "ok   $width x $height: $x x $y"
}

start_xvfb 1700x1300
start_flyover --integer-scale --no-mouse
hold
still_held "integer scale"
"$flyover" --headless --frames "$held_at" --screenshot "$work/frame.png" >/dev/null ||
  fail "no headless picture of frame $held_at"
while read -r width height x y; do
  shows_whole_scale "$width" "$height" "$x" "$y" "$work/frame.png"
done <<EOT
1600 1200 5 6
1280 1024 4 5
960 720 3 3
1700 1300 5 6
EOT
kill -TERM "$flyover_pid"
wait_exit

# Each window on a server of its own, the last one stopped and waited for
# first: a server still going away can take the new one's socket with it.
kill "$xvfb_pid"
wait "$xvfb_pid" || true
rm -f "$work/display"
start_xvfb 1700x1300
start_flyover --integer-scale --square-pixels --no-mouse
hold
still_held "square pixels"
"$flyover" --headless --frames "$held_at" --screenshot "$work/frame.png" >/dev/null ||
  fail "no headless picture of frame $held_at"
shows_whole_scale 1000 700 3 3 "$work/frame.png"
shows_whole_scale 1700 1300 5 5 "$work/frame.png"
echo "window integer scale: ok"
