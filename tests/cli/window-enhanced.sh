#!/usr/bin/env bash
# The enhanced picture in the window under a virtual X server: drawn at the
# size it is shown at (the 4:3 part of the screen, or all of it with
# --widescreen), following resizes, and switched with the exact picture by
# F8, which the title names; --smooth leaves the trace as it is.
source "$(dirname "$0")/../window/xvfb.sh"

# Waits until the window's title is $1.
wait_for_title() {
  local title=
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$window" 2>/dev/null || true)
    [[ $title == "$1" ]] && return 0
    sleep 0.05
  done
  fail "title '$title', expected '$1'"
}

size() { identify -format %wx%h "$1"; }

start_xvfb 1920x1080
mkdir "$work/shots"
mouse=" - click to steer with the mouse"
# Each run starts at the first window's size: the size a run before it was
# resized to is not remembered for it.
forget_size() { rm -rf "$XDG_CONFIG_HOME/flyover"; }

# A window of 1920 x 1080 (as fullscreen on such a screen): the 4:3 picture
# between bars, 1440 x 1080, drawn pixel for pixel.
start_flyover --enhanced --threads 2 --screenshot-dir "$work/shots"
xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080
wait_for_title "flyover - enhanced 1440x1080$mouse"
hold
wait_for_title "flyover - enhanced 1440x1080$mouse"
shot_with F12
[[ $(size "$shot") == 1440x1080 ]] || fail "enhanced screenshot $(size "$shot"), not 1440x1080"
enhanced=$shot
shows_picture 1440x1080+240+0 "$enhanced" "enhanced, 4:3"
is_black 240x1080+0+0 "left bar"
is_black 240x1080+1680+0 "right bar"
cp "$work/capture.png" "$work/enhanced-window.png"

# F8: the exact picture of the same frame, scaled; F8 again: the enhanced
# one again. The program, held, sees neither key. F12 saves the enhanced
# picture at its size, Shift+F12 the exact frame at 320 x 200.
xdotool key F8
wait_for_title "flyover$mouse"
screenshot "$work/shots"
[[ $(size "$shot") == 320x200 ]] || fail "exact screenshot $(size "$shot"), not 320x200"
shows_picture 1440x1080+240+0 "$shot" "exact, 4:3"
# F12 saves it as shown: by whole factors to 1200 rows, 5 x 6 at 4:3 and
# 6 x 6 with square pixels (Ctrl+F5, and back).
exact=$shot
while read -r key want; do
  [[ $key == - ]] || xdotool key "$key"
  shot_with F12
  convert "$exact" -sample "$want!" "$work/enlarged.png"
  differ=$(compare -metric AE "$shot" "$work/enlarged.png" null: 2>&1 || true)
  [[ $(size "$shot") == "$want" && $differ == 0 ]] ||
    fail "F12 after $key: $(size "$shot"), $differ pixels not the exact frame enlarged to $want"
done <<'CASES'
- 1600x1200
ctrl+F5 1920x1200
CASES
xdotool key ctrl+F5
differing=$(compare -metric AE "$work/capture.png" "$work/enhanced-window.png" null: 2>&1 || true)
# (ImageMagick writes large counts in exponent form.)
(($(printf '%.0f' "${differing%% *}") > 1440 * 1080 / 10)) || fail "the enhanced picture is the exact one scaled"
xdotool key F8
wait_for_title "flyover - enhanced 1440x1080$mouse"
screenshot "$work/shots"
cmp -s "$shot" "$enhanced" || fail "back to the enhanced picture: not the one shown before"
still_held "F8"
kill -TERM "$flyover_pid"
wait_exit

# --widescreen: the whole screen.
forget_size
start_flyover --enhanced --widescreen --threads 2 --screenshot-dir "$work/shots"
xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080
wait_for_title "flyover - enhanced 1920x1080$mouse"
hold
wait_for_title "flyover - enhanced 1920x1080$mouse"
screenshot "$work/shots"
[[ $(size "$shot") == 1920x1080 ]] || fail "widescreen screenshot $(size "$shot"), not 1920x1080"
shows_picture 1920x1080+0+0 "$shot" "widescreen"
kill -TERM "$flyover_pid"
wait_exit

# In a window: the picture follows its size.
forget_size
start_flyover --enhanced --no-mouse --threads 2 --screenshot-dir "$work/shots"
wait_for_title "flyover - enhanced 960x720"
xdotool windowmove "$window" 0 0 windowsize "$window" 800 900
wait_for_title "flyover - enhanced 800x600"
hold
screenshot "$work/shots"
[[ $(size "$shot") == 800x600 ]] || fail "resized: screenshot $(size "$shot"), not 800x600"
shows_picture 800x600+0+150 "$shot" "resized"
kill -TERM "$flyover_pid"
wait_exit

# A fixed size keeps its size and shape, scaled to the window.
forget_size
start_flyover --enhanced=640x400 --no-mouse --threads 2 --screenshot-dir "$work/shots"
wait_for_title "flyover - enhanced 640x400"
hold
screenshot "$work/shots"
[[ $(size "$shot") == 640x400 ]] || fail "fixed: screenshot $(size "$shot"), not 640x400"
capture "$work/capture.png"
# 640 x 400 in 960 x 720: 960 x 600 between bars of 60 rows.
is_black 960x60+0+0 "fixed, top bar"
is_black 960x60+0+660 "fixed, bottom bar"
kill -TERM "$flyover_pid"
wait_exit
[[ $status == 255 ]] || fail "SIGTERM: exit code $status"

# --smooth: pictures at each refresh between the ticks, which run and trace
# as without it (here a flight with no input to the end of --frames).
forget_size
"$flyover" --headless --frames 140 --trace "$work/headless.trace" >/dev/null
"$flyover" --window --enhanced --smooth --no-mouse --threads 2 --frames 140 \
  --trace "$work/smooth.trace" >/dev/null 2>"$work/stderr" || fail "--smooth: exit code $?"
cmp -s "$work/smooth.trace" "$work/headless.trace" || fail "--smooth: not the headless trace"
[[ ! -s "$work/stderr" ]] || fail "--smooth said: $(cat "$work/stderr")"
echo "window enhanced: ok"
