#!/usr/bin/env bash
# Keys and mouse motion sent to the window under a virtual X server reach
# the program and change the flight, as its trace shows.
source "$(dirname "$0")/../window/xvfb.sh"

# How much the heading turned and how far the camera moved in the last frame.
turn() { local f; f=$(frames); echo $(($(field_at heading "$f") - $(field_at heading $((f - 1))))); }
step() {
  local f dx dy
  f=$(frames)
  dx=$(($(field_at posx "$f") - $(field_at posx $((f - 1)))))
  dy=$(($(field_at posy "$f") - $(field_at posy $((f - 1)))))
  echo $((dx * dx + dy * dy))
}
expect() { [[ "$2" == "$3" ]] || fail "$1: $2, expected $3"; }

start_xvfb 1024x768
start_flyover
expect "no key" "$(turn)" 0

xdotool key Right Right
settle
expect "right arrow twice" "$(turn)" 4
xdotool key Left
settle
expect "left arrow" "$(turn)" 2
# Num Lock is off: the keypad arrows are arrows.
xdotool key KP_Left
settle
expect "keypad left" "$(turn)" 0
xdotool key KP_Right KP_Right
settle
expect "keypad right" "$(turn)" 4
xdotool key KP_Left KP_Left
settle

before=$(step)
xdotool key Up KP_Up
settle
after=$(step)
# Speed 15 to 17: the step grows by 17/15, its square by 289/225.
((after * 225 > before * 280 && after * 225 < before * 298)) || fail "up arrows: $before to $after"
xdotool key Down KP_Down
settle
after=$(step)
((after * 100 > before * 98 && after * 100 < before * 102)) || fail "down arrows: $before to $after"

# Ctrl+C in the window is a keystroke of code 3, not an interrupt.
xdotool key ctrl+c
settle
kill -0 "$flyover_pid" || fail "Ctrl+C ended the program"

# "<" typed 160 times: the window is 0 wide and video memory keeps its picture
# while the frame buffer moves on; ">" widens it again.
xdotool type --delay 4 "$(printf '<%.0s' $(seq 160))"
settle
video=$(field video)
fb=$(field fb)
settle
expect "no window: video memory" "$(field video)" "$video"
[[ $(field fb) != "$fb" ]] || fail "no window: the frame buffer stands still"
xdotool type ">>"
settle
[[ $(field video) != "$video" ]] || fail "\">\": video memory stands still"

# The mouse steers once a click captured it: 30 pixels right turn by 30
# mickeys and stop the keyboard's motion.
expect "title" "$(xdotool getwindowname "$window")" "flyover - click to steer with the mouse"
xdotool click 1
settle
expect "captured title" "$(xdotool getwindowname "$window")" \
  "flyover - mouse captured, Ctrl+F10 releases it"
heading=$(field heading)
xdotool mousemove_relative 30 0
settle
expect "mouse right" "$(field heading)" $((heading + 30))
expect "mouse stops turning" "$(turn)" 0
expect "mouse stops flying" "$(step)" 0
# 20 mickeys away from the user: forward by two map units along the heading.
posx=$(field posx)
xdotool mousemove_relative -- 0 -20
settle
expect "mouse forward: heading" "$(field heading)" $((heading + 30))
[[ $(field posx) != "$posx" ]] || fail "mouse forward: the camera did not move"
expect "mouse stops flying" "$(step)" 0

# Released with Ctrl+F10, the mouse no longer steers.
xdotool key ctrl+F10
settle
expect "released title" "$(xdotool getwindowname "$window")" "flyover - click to steer with the mouse"
xdotool mousemove_relative 30 0
settle
expect "released mouse" "$(field heading)" $((heading + 30))

xdotool key Escape
wait_exit
expect "Esc: exit code" "$status" 0

# Two mickeys per pixel.
start_flyover --mouse-scale 2
xdotool click 1
settle
heading=$(field heading)
xdotool mousemove_relative 15 0
settle
expect "mouse scale 2" "$(field heading)" $((heading + 30))
xdotool key Escape
wait_exit

# Without a mouse driver, a click captures nothing and motion is ignored.
start_flyover --no-mouse
expect "no mouse: title" "$(xdotool getwindowname "$window")" "flyover"
xdotool click 1
settle
heading=$(field heading)
xdotool mousemove_relative 30 0
settle
expect "no mouse" "$(field heading)" "$heading"
xdotool key Escape
wait_exit
expect "Esc: exit code" "$status" 0
echo "window input: ok"
