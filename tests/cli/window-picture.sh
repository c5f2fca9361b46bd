#!/usr/bin/env bash
# The window under a virtual X server: the picture at 4:3 and its scaling,
# F12 screenshots, the window keys kept from the program, and the ends of a
# run (no display, SIGTERM, SIGINT).
source "$(dirname "$0")/../window/xvfb.sh"

# No display: one line on stderr, nothing on stdout, exit code 3.
code=0
env -u DISPLAY -u WAYLAND_DISPLAY "$flyover" >"$work/out" 2>"$work/err" || code=$?
[[ $code -eq 3 ]] || fail "no display: exit code $code"
[[ ! -s "$work/out" ]] || fail "no display: wrote on stdout"
[[ $(wc -l <"$work/err") -eq 1 ]] || fail "no display: not one line on stderr"
grep -q "no display" "$work/err" || fail "no display: $(cat "$work/err")"

start_xvfb 1280x1024
mkdir "$work/shots"
start_flyover --screenshot-dir "$work/shots"
[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 960x720"* ]] || fail "not 960 x 720"

hold
screenshot "$work/shots"
[[ $(basename "$shot") =~ ^flyover-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
  fail "screenshot name $(basename "$shot")"
[[ $shot == "$work/shots/$(basename "$shot")" && -f $shot ]] || fail "F12 said it wrote '$shot'"
[[ $(identify -format %wx%h "$shot") == 320x200 ]] || fail "screenshot not 320 x 200"
(($(identify -format %k "$shot") > 20)) || fail "screenshot has hardly any colours"
# 320 x 200 shown in 960 x 720: every pixel three wide and 3.6 tall.
shows_picture 960x720+0+0 "$shot" "960 x 720"

# Resized wider or taller, the picture stays 4:3 between black bars.
xdotool windowsize "$window" 1200 720
shows_picture 960x720+120+0 "$shot" "1200 x 720"
is_black 120x720+0+0 "left bar"
is_black 120x720+1080+0 "right bar"
xdotool windowsize "$window" 800 900
shows_picture 800x600+0+150 "$shot" "800 x 900"
is_black 800x150+0+0 "top bar"
is_black 800x150+0+750 "bottom bar"

# No window manager runs here: F11 places the window over the display
# itself (else a corner of the picture showed), and a second F11 gives it
# back at its size.
xdotool key F11
shows_picture 1280x960+0+32 "$shot" "fullscreen without a window manager"
is_black 1280x32+0+0 "fullscreen top bar"
xdotool key F11
for _ in $(seq 200); do
  [[ $(xdotool getwindowgeometry "$window") == *"Geometry: 800x900"* ]] && break
  sleep 0.1
done
[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 800x900"* ]] ||
  fail "fullscreen left without a window manager: $(xdotool getwindowgeometry "$window")"

# Window keys never reach the program: it is still waiting for a key.
xdotool key F12 ctrl+F10 F11 alt+Return
for _ in $(seq 200); do
  (($(shots_said) >= 2)) && break
  sleep 0.1
done
[[ $(shots_said) == 2 && $(ls "$work/shots" | wc -l) == 2 ]] ||
  fail "the second F12 wrote no second screenshot"
still_held "window keys"

# Any program key ends the wait.
xdotool key less
settle

# SIGTERM from outside closes the window and ends with 255.
kill -TERM "$flyover_pid"
wait_exit
[[ $status == 255 ]] || fail "SIGTERM: exit code $status"
[[ -z $(xdotool search --name '^flyover' 2>/dev/null) ]] || fail "SIGTERM: window still open"

# The resize and fullscreen toggles were remembered; the next windows
# start afresh.
grep -qx 'width = 800' "$XDG_CONFIG_HOME/flyover/flyover.conf" || fail "the resize was not remembered"
rm -r "$XDG_CONFIG_HOME"

# Square pixels: 320 x 200 at three times; a whole multiple when asked.
start_flyover --square-pixels --screenshot-dir "$work/shots"
[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 960x600"* ]] || fail "square: not 960 x 600"
hold
screenshot "$work/shots"
shows_picture 960x600+0+0 "$shot" "square pixels"
kill -INT "$flyover_pid"
wait_exit
[[ $status == 255 ]] || fail "SIGINT: exit code $status"

start_flyover --scale 2 --integer-scale --screenshot-dir "$work/shots"
[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 640x480"* ]] || fail "scale 2: not 640 x 480"
hold
screenshot "$work/shots"
xdotool windowmove "$window" 0 0 windowsize "$window" 1000 700
# No 5 x 6 fits: three times on each axis is the nearest shape, 960 x 600 in
# the middle (window-integer-scale.sh measures every row).
shows_picture 960x600+20+50 "$shot" "integer scale"
is_black 20x700+0+0 "integer scale, left"
is_black 1000x50+0+0 "integer scale, top"
# Esc read as the key after code 0 is -27: the flight goes on.
xdotool key Escape
settle
xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc: exit code $status"
echo "window picture: ok"
