#!/usr/bin/env bash
# Lines over the picture: the window writes its messages (a screenshot
# written, the pause, the mouse captured and released) in a box at the
# bottom left of the picture, and the timing view (Ctrl+F9) at its top left,
# in the PC's font. They reach the screen only: the screenshot is the
# picture without them, each goes again, and the trace stays the flight's.
# The keys of the display's choices reshape the picture and are saved at
# once.
# The first window of a settings file hints its keys, once; the autopilot
# says it flies, and when it hands the flight back.
source "$(dirname "$0")/../window/xvfb.sh"

start_xvfb 1280x1024
mkdir "$work/shots"

# changed_area BEFORE AFTER: the bounding box (WxH+X+Y) of the pixels that
# differ, or empty when none does.
changed_area() {
  compare "$1" "$2" -compose Src -highlight-color white -lowlight-color black "$work/diff.png" \
    >/dev/null 2>&1 || true
  local box
  box=$(convert "$work/diff.png" -trim -format '%wx%h%O' info: 2>/dev/null)
  [[ $(convert "$work/diff.png" -format '%[fx:maxima]' info:) == 0 ]] && return 0
  echo "$box"
}

# within BOX X0 Y0 X1 Y1 WHAT: fails unless BOX lies inside the rectangle.
within() {
  local w h x y
  IFS='x+' read -r w h x y <<<"${1/+-/+}"
  ((x >= $2 && y >= $3 && x + w <= $4 && y + h <= $5)) ||
    fail "$6: the picture changed in $1, not only in $2,$3 to $4,$5"
}

# wait_change WHAT: captures the window until it differs from clean.png
# (within 20 seconds); sets area to where.
wait_change() {
  local deadline=$((SECONDS + 20))
  while :; do
    capture "$work/now.png"
    area=$(changed_area "$work/clean.png" "$work/now.png")
    [[ -n $area ]] && return 0
    ((SECONDS < deadline)) || fail "$1: nothing was written over the picture"
    sleep 0.05
  done
}

# wait_clean WHAT: waits until the window shows clean.png again.
wait_clean() {
  local deadline=$((SECONDS + 20))
  while :; do
    capture "$work/now.png"
    [[ -z $(changed_area "$work/clean.png" "$work/now.png") ]] && return 0
    ((SECONDS < deadline)) || fail "$1: the line stays over the picture"
    sleep 0.1
  done
}

# A 960 x 720 window: the font pixel is 2 x 2, the line's box 20 rows high,
# 4 pixels from the picture's bottom left corner.
bottom=(4 696 960 716)
top=(4 4 960 60)
start_flyover --screenshot-dir "$work/shots"
hold
# The picture standing still, as the screenshot shows it.
screenshot
shows_picture 960x720+0+0 "$shot" "the held picture"
capture "$work/clean.png"

xdotool key shift+F12
wait_change "F12"
within "$area" "${bottom[@]}" "F12"
grep -q "screenshot written to" "$work/stderr" || fail "F12: nothing said"
wait_clean "F12"
# The second screenshot is the picture without the line.
newest=$(ls -t "$work/shots"/*.png | head -1)
shows_picture 960x720+0+0 "$newest" "the screenshot taken with a line over the picture"

xdotool click 1
wait_change "captured"
within "$area" "${bottom[@]}" "captured"
wait_clean "captured"
xdotool key ctrl+F10
wait_change "released"
within "$area" "${bottom[@]}" "released"
wait_clean "released"

xdotool key Pause
wait_change "Pause"
within "$area" "${bottom[@]}" "Pause"
# The pause's line stays while paused.
sleep 3.5
capture "$work/now.png"
[[ -n $(changed_area "$work/clean.png" "$work/now.png") ]] || fail "Pause: the line went while paused"
xdotool key space
wait_clean "after the pause"

xdotool key ctrl+F9
wait_change "Ctrl+F9"
within "$area" "${top[@]}" "Ctrl+F9"
xdotool key ctrl+F9
wait_clean "Ctrl+F9 again"

# The display's choices by their keys: square pixels (960 x 600 between
# bars), back to 4:3, whole factors (3 x 3 here); the window remembers them.
xdotool key ctrl+F5
shows_picture 960x600+0+60 "$shot" "Ctrl+F5, square pixels"
is_black 960x60+0+0 "Ctrl+F5: the bar above"
xdotool key ctrl+F5
shows_picture 960x720+0+0 "$shot" "Ctrl+F5 again, 4:3"
xdotool key ctrl+F6
shows_picture 960x600+0+60 "$shot" "Ctrl+F6, whole factors"
# Each is saved at once, before the window closes.
conf=$XDG_CONFIG_HOME/flyover/flyover.conf
for _ in $(seq 200); do
  grep -qx "integer-scale = yes" "$conf" && break
  sleep 0.1
done
grep -qx "integer-scale = yes" "$conf" && grep -qx "square-pixels = no" "$conf" ||
  fail "Ctrl+F6: the settings were not saved at once: $(cat "$conf")"
xdotool key ctrl+F7
wait_change "Ctrl+F7"
still_held "the lines"

# All the while the flight was the program's: the trace is the headless
# one's, frame for frame. The first Esc is the key the hold waits for, the
# second ends the run.
xdotool key Escape
settle
xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc: exit code $status"
"$flyover" --headless --frames "$(frames)" --trace "$work/headless.trace" >/dev/null
cmp -s "$work/headless.trace" "$work/trace" || fail "the trace is not the headless flight's"
grep -qx "square-pixels = no" "$conf" && grep -qx "integer-scale = yes" "$conf" &&
  grep -qx "widescreen = yes" "$conf" || fail "the keys' choices were not remembered: $(cat "$conf")"

# The first window of a settings file writes a line of its keys for a few
# seconds (white ink, which the landscape at the bottom left never has),
# and the file remembers it was shown: the next window writes none.
hint_shown() {
  capture "$work/now.png"
  [[ $(convert "$work/now.png" -crop 400x20+4+696 +repage -format '%[fx:maxima]' info:) == 1 ]]
}
# hint_goes WHAT: fails unless the line shown goes within 20 seconds.
hint_goes() {
  local deadline=$((SECONDS + 20))
  while hint_shown; do
    ((SECONDS < deadline)) || fail "$1: the line stays"
    sleep 0.1
  done
}
rm "$conf"
start_flyover
hint_shown || fail "a new settings file: no line of keys"
hint_goes "a new settings file"
xdotool key Escape
wait_exit
grep -qx "keys-hinted = yes" "$conf" || fail "the settings file does not remember the hint: $(cat "$conf")"
start_flyover
! hint_shown || fail "the keys were hinted again"
xdotool key Escape
wait_exit

# The autopilot says it flies, and says so again when a key takes over.
start_flyover --autopilot
hint_shown || fail "--autopilot: no line"
hint_goes "--autopilot"
xdotool key Up
deadline=$((SECONDS + 20))
until hint_shown; do
  ((SECONDS < deadline)) || fail "--autopilot: no line when a key took over"
  sleep 0.05
done
echo "window messages: ok"
