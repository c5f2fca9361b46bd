#!/usr/bin/env bash
# The first window fits a 1366 x 768 desktop (a --scale too large for it is
# reduced, and said so), and the settings file remembers a resize: read at
# the next start, beaten by the command line, and a broken one named in one
# line of warning, the defaults used and the file left alone.
source "$(dirname "$0")/../window/xvfb.sh"

start_xvfb 1366x768
conf=$XDG_CONFIG_HOME/flyover/flyover.conf
geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
# resize W H: the window made W x H (waited for up to two seconds).
resize() {
  xdotool windowsize "$window" "$1" "$2"
  for _ in $(seq 40); do
    [[ $(geometry) == "$1x$2" ]] && break
    sleep 0.05
  done
}
# Ends the run as a person does, with Esc.
leave() {
  xdotool key Escape
  wait_exit
  [[ $status == 0 ]] || fail "$1: exit code $status"
}

start_flyover
[[ $(geometry) == 960x720 ]] || fail "default: a window of $(geometry)"
[[ ! -s "$work/stderr" ]] || fail "default: said $(cat "$work/stderr")"
leave "default"
[[ $(<"$conf") == "keys-hinted = yes" ]] || fail "a run that changed nothing wrote $conf: $(cat "$conf")"

start_flyover --scale 8
[[ $(geometry) == 960x720 ]] || fail "--scale 8: a window of $(geometry)"
[[ $(<"$work/stderr") == "flyover: --scale 8 does not fit the desktop's 1366 x 768: the window opens at --scale 3" ]] ||
  fail "--scale 8: said '$(cat "$work/stderr")'"
leave "--scale 8"

# A resize is remembered when the window closes, and the next window opens
# at that size unless the command line asks for another.
start_flyover
resize 800 500
settle
leave "resized"
grep -qx 'width = 800' "$conf" && grep -qx 'height = 500' "$conf" || fail "resized: $conf is $(cat "$conf" 2>&1)"
[[ -z $(find "$(dirname "$conf")" -name '*.part') ]] || fail "a temporary file was left beside $conf"
start_flyover
[[ $(geometry) == 800x500 ]] || fail "remembered: a window of $(geometry)"
leave "remembered"
start_flyover --scale 2
[[ $(geometry) == 640x480 ]] || fail "--scale 2 over the file: a window of $(geometry)"
leave "--scale 2 over the file"

# A window made smaller than the minimum (no window manager here holds it
# to the minimum) is not remembered: the size saved before stays.
start_flyover
resize 100 60
settle 10
leave "made tiny"
grep -qx 'width = 800' "$conf" && grep -qx 'height = 500' "$conf" || fail "made tiny: $conf is $(cat "$conf" 2>&1)"
start_flyover
[[ $(geometry) == 800x500 ]] || fail "after a tiny window: a window of $(geometry)"
[[ ! -s "$work/stderr" ]] || fail "after a tiny window: said $(cat "$work/stderr")"
leave "after a tiny window"

# A hand-edited file: a bad line is named and skipped, the rest is read, and
# comments, unknown keys and the bad line survive the rewrite.
printf '# mine\nwidth = wide\nheight = 500\nzoom = 2\n' >"$conf"
start_flyover
[[ $(geometry) == 960x720 ]] || fail "a bad width: a window of $(geometry)"
[[ $(<"$work/stderr") == "flyover: $conf: line 2: 'wide' is not a whole number from 320 to 16384; skipped
flyover: $conf: line 4: unknown key 'zoom'; skipped" ]] ||
  fail "a bad width: said '$(cat "$work/stderr")'"
xdotool key F11
settle 10
leave "a bad width"
[[ $(<"$conf") == $'# mine\nwidth = wide\nheight = 500\nzoom = 2\nfullscreen = yes\nkeys-hinted = yes' ]] ||
  fail "a bad width: rewritten as $(cat "$conf")"

# The file holds every choice of the window, and a yes or a no on the
# command line wins over it: --print-settings says which is in force.
mkdir "$work/shots"
printf 'fullscreen = yes
enhanced = yes
screenshot-dir = %s
keys-hinted = yes
' "$work/shots" >"$conf"
start_flyover --windowed
[[ $(geometry) == 960x720 ]] || fail "--windowed over the file: a window of $(geometry)"
wait_title "flyover - enhanced 960x720 - click to steer with the mouse" "enhanced = yes"
screenshot
[[ $shot == "$work/shots/"* ]] || fail "screenshot-dir of the file: the screenshot went to $shot"
leave "the file's choices"
start_flyover --no-enhanced
wait_title "flyover - click to steer with the mouse" "--no-enhanced over the file"
leave "--no-enhanced"
"$flyover" --print-settings --windowed >"$work/stdout" 2>"$work/stderr"
grep -qx "# settings file: $conf" "$work/stdout" &&
  grep -qx "fullscreen = no  # the command line" "$work/stdout" &&
  grep -qx "enhanced = yes  # the file" "$work/stdout" &&
  grep -qx "screenshot-dir = $work/shots  # the file" "$work/stdout" &&
  grep -qx "vsync = yes  # the default" "$work/stdout" &&
  grep -qx "keys-hinted = yes  # the file" "$work/stdout" ||
  fail "--print-settings said $(cat "$work/stdout")"
# Every key the file can hold, in the order the manual names them.
[[ $(sed -n 's/^\([a-z-]*\) = .*/\1/p' "$work/stdout" | tr '\n' ' ') == "width height fullscreen integer-scale square-pixels vsync screenshot-dir enhanced widescreen smooth keys-hinted " ]] ||
  fail "--print-settings: not every key of the file: $(cat "$work/stdout")"

# A file that is no regular file is one line of warning, the defaults, and
# never written over.
rm "$conf"
ln -s /dev/zero "$conf"
start_flyover
[[ $(<"$work/stderr") == "flyover: $conf: not a regular file; using the defaults" ]] ||
  fail "/dev/zero: said '$(cat "$work/stderr")'"
xdotool key F11
settle 10
leave "/dev/zero"
[[ $(readlink "$conf") == /dev/zero ]] || fail "/dev/zero: the link was replaced"
echo "window fit: ok"
