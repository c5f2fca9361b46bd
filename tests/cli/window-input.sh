#!/usr/bin/env bash
# Keys and mouse motion sent to the window under a virtual X server reach
# the program and change the flight, as its trace shows.
source "$(dirname "$0")/../window/xvfb.sh"

# How much the heading turned and how far the camera moved in the last frame.
turn() { local f; f=$(frames); echo $(($(field_at heading "$f") - $(field_at heading $((f - 1))))); }
step() {
  local f
  f=$(frames)
  echo "$(($(field_at posx "$f") - $(field_at posx $((f - 1))))) $(($(field_at posy "$f") - $(field_at posy $((f - 1)))))"
}
expect() { [[ "$2" == "$3" ]] || fail "$1: $2, expected $3"; }

# scaled_step DX DY FROM TO: whether DX DY, a step at speed FROM, becomes the
# step at speed TO along the same heading. Each axis moves by (T x speed)
# div 10 for its table value T, so some whole T must give both steps.
scaled_step() {
  local from=$3 to=$4 axis t
  local -a was=($1) now=($2)
  for axis in 0 1; do
    local found=
    for t in $(seq $((was[axis] * 10 / from - 2)) $((was[axis] * 10 / from + 2))); do
      ((t * from / 10 == was[axis] && t * to / 10 == now[axis])) && found=1
    done
    [[ -n $found ]] || return 1
  done
}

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

expect "no turn" "$(turn)" 0
before=$(step)
xdotool key Up KP_Up
settle
after=$(step)
scaled_step "$before" "$after" 15 17 || fail "up arrows: step $before at speed 15, $after at 17"
xdotool key Down KP_Down
settle
expect "down arrows: step" "$(step)" "$before"

# Ctrl+C in the window is a keystroke of code 3, not an interrupt.
xdotool key ctrl+c
settle
kill -0 "$flyover_pid" || fail "Ctrl+C ended the program"

# "<" typed 160 times: the window is 0 wide and video memory keeps its picture
# while the frame buffer moves on; ">" widens it again. A key that finds the
# keyboard buffer full is lost, so more are typed while the picture moves.
xdotool type --delay 4 "$(printf '<%.0s' $(seq 160))"
settle
video=$(field video)
for _ in $(seq 20); do
  settle
  [[ $(field video) == "$video" ]] && break
  xdotool type --delay 4 "$(printf '<%.0s' $(seq 20))"
  settle
  video=$(field video)
done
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
wait_title "flyover - mouse captured, Ctrl+F10 releases it" "captured"
settle
heading=$(field heading)
xdotool mousemove_relative 30 0
settle
expect "mouse right" "$(field heading)" $((heading + 30))
expect "mouse stops turning" "$(turn)" 0
expect "mouse stops flying" "$(step)" "0 0"
# 20 mickeys away from the user: forward by two map units along the heading.
posx=$(field posx)
xdotool mousemove_relative -- 0 -20
settle
expect "mouse forward: heading" "$(field heading)" $((heading + 30))
[[ $(field posx) != "$posx" ]] || fail "mouse forward: the camera did not move"
expect "mouse stops flying" "$(step)" "0 0"

# Released with Ctrl+F10, the mouse no longer steers.
xdotool key ctrl+F10
wait_title "flyover - click to steer with the mouse" "released"
settle
xdotool mousemove_relative 30 0
settle
expect "released mouse" "$(field heading)" $((heading + 30))

xdotool key Escape
wait_exit
expect "Esc: exit code" "$status" 0

# Two mickeys per pixel.
start_flyover --mouse-scale 2
xdotool click 1
wait_title "flyover - mouse captured, Ctrl+F10 releases it" "mouse scale 2: captured"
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
