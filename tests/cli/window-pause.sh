#!/usr/bin/env bash
# The Pause key under a virtual X server: it holds the program until the
# next key, which is consumed; while held, the title says so and no frame is
# presented; Ctrl+Pause ends it as Ctrl-Break; an interrupt still ends the
# run. With --pause-unfocused, losing
# the focus holds it too.
source "$(dirname "$0")/../window/xvfb.sh"

turn() { local f; f=$(frames); echo $(($(field_at heading "$f") - $(field_at heading $((f - 1))))); }
expect() { [[ "$2" == "$3" ]] || fail "$1: $2, expected $3"; }
title() { xdotool getwindowname "$window"; }
paused="flyover - paused, press a key to go on"
# Waits until the title is $1 (the program sets it before it holds).
wait_title() {
  for _ in $(seq 200); do
    [[ $(title) == "$1" ]] && return 0
    sleep 0.05
  done
  fail "title '$(title)', expected '$1'"
}
# Fails unless no frame came since held_at, after the program had a while
# to present one (a slow machine only makes this weaker, never fail).
no_new_frame() {
  sleep 0.5
  expect "$1: frames" "$(frames)" "$held_at"
}

start_xvfb 1024x768
start_flyover
expect "no key" "$(turn)" 0
xdotool key Pause
wait_title "$paused"
held_at=$(frames)
no_new_frame "paused"
# Shift types nothing: it does not end the pause.
xdotool key shift
no_new_frame "Shift while paused"
expect "Shift while paused: title" "$(title)" "$paused"
# The next key ends it and is consumed: the right arrow does not turn.
xdotool key Right
wait_for_frames $((held_at + 5))
expect "the key that ends the pause" "$(turn)" 0
expect "title after the pause" "$(title)" "flyover - click to steer with the mouse"
xdotool key Right
settle
expect "right arrow after the pause" "$(turn)" 2
# Ctrl+Pause ends a pause too, as Ctrl-Break (code 0): the key after it then
# gives the program's extended code, "K" the left arrow's.
xdotool key Pause
wait_title "$paused"
xdotool key ctrl+Pause
wait_title "flyover - click to steer with the mouse"
xdotool key K
settle
expect "\"K\" after Ctrl+Pause ended a pause" "$(turn)" 0

# An interrupt ends a paused run with exit code 255.
xdotool key Pause
wait_title "$paused"
kill -INT "$flyover_pid"
wait_exit
expect "interrupt while paused: exit code" "$status" 255

# The focus given to the screen's root window and back: held only with
# --pause-unfocused, and going on when the window has the focus again.
root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
start_flyover
xdotool windowfocus "$root"
settle
expect "unfocused without the option: title" "$(title)" "flyover - click to steer with the mouse"
xdotool key Escape
wait_exit

start_flyover --pause-unfocused
xdotool windowfocus "$root"
wait_title "$paused"
held_at=$(frames)
no_new_frame "unfocused"
xdotool windowfocus "$window"
wait_for_frames $((held_at + 5))
expect "focused again: title" "$(title)" "flyover - click to steer with the mouse"
xdotool key Escape
wait_exit
expect "Esc: exit code" "$status" 0
echo "window pause: ok"
