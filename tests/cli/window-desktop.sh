#!/usr/bin/env bash
# The window under a virtual X server with a window manager: fullscreen by
# option and by key, the mouse released when the window loses focus, closing
# the window, pacing, and a recording of the flight.
source "$(dirname "$0")/../window/xvfb.sh"

start_xvfb 1280x1024
start_window_manager
mkdir "$work/shots"

geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
wait_geometry() {
  for _ in $(seq 400); do
    [[ $(geometry) == "$1" ]] && return 0
    sleep 0.05
  done
  fail "$2: window is $(geometry), not $1"
}

# Fullscreen from the start: the desktop's size, the picture 4:3 in the
# middle with black bars above and below.
start_flyover --fullscreen --screenshot-dir "$work/shots"
wait_geometry 1280x1024 "--fullscreen"
hold
screenshot "$work/shots"
shows_picture 1280x960+0+32 "$shot" "fullscreen"
is_black 1280x32+0+0 "fullscreen, top"
is_black 1280x32+0+992 "fullscreen, bottom"
# F11 and Alt+Enter toggle; the program goes on waiting for its key.
xdotool key F11
wait_geometry 960x720 "F11"
xdotool key alt+Return
wait_geometry 1280x1024 "Alt+Enter"
xdotool key F11
wait_geometry 960x720 "F11 again"
still_held "fullscreen keys"
xdotool key greater
settle

# Captured by a click, released when another window takes the focus.
xdotool mousemove --window "$window" 100 100 click 1
wait_title "flyover - mouse captured, Ctrl+F10 releases it" "click"
xlogo &
other=$!
trap 'kill $other $wm_pid 2>/dev/null || true; cleanup' EXIT
logo=
for _ in $(seq 200); do
  logo=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -1 || true)
  [[ -n "$logo" ]] && break
  sleep 0.1
done
[[ -n "$logo" ]] || fail "xlogo did not start"
xdotool windowactivate --sync "$logo" 2>/dev/null || xdotool windowfocus "$logo"
wait_title "flyover - click to steer with the mouse" "focus lost"
kill $other

# Closing the window ends the run as Esc does.
xdotool windowactivate --sync "$window"
xdotool key alt+F4
wait_exit
[[ $status == 0 ]] || fail "closed window: exit code $status"

# Paced at 20 frames a second, 30 frames take at least 1.45 s; the recording
# has one frame for each, timed as shown.
start=$(date +%s%N)
start_flyover --fps 20 --frames 30 --record "$work/flight.gif"
wait_exit
elapsed=$((($(date +%s%N) - start) / 1000000))
[[ $status == 0 ]] || fail "--frames 30: exit code $status"
((elapsed >= 1450)) || fail "--fps 20: 30 frames in $elapsed ms"
[[ $(identify "$work/flight.gif" | wc -l) == 30 ]] || fail "recording: not 30 frames"
total=$(identify -format '%T+' "$work/flight.gif")
total=$((${total}0))
((total >= 140)) || fail "recording: 30 frames last $total cs"
echo "window desktop: ok"
