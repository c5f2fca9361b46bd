#!/usr/bin/env bash
# The screensaver: the program flies by autopilot in an X window that
# another program made (here flyover_test_window, beside the program), as
# xscreensaver's hacks do. The picture shows in it between bars, SIGTERM
# ends the run with exit code 0, and the window outlives the run, its
# title untouched. Each start flies a new world, said on standard error.
source "$(dirname "$0")/../window/xvfb.sh"
test_window=$(dirname "$flyover")/flyover_test_window

start_xvfb 1366x768
mkfifo "$work/hold"
"$test_window" 1280 720 <"$work/hold" >"$work/id" &
holder=$!
exec 7>"$work/hold"
trap 'exec 7>&-; kill $holder 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 50); do
  [[ -s "$work/id" ]] && break
  sleep 0.1
done
window=$(<"$work/id")
[[ $window == 0x* ]] || fail "no test window"
title() { xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* //p'; }
[[ $(title) == '"test window"' ]] || fail "the test window is named $(title)"

# Sixty frames by autopilot end with the window showing the sixtieth, the
# same picture as the headless autopilot's sixtieth frame: the enhanced
# picture filling the whole window, as a screensaver fills the screen, and
# nothing written on standard output.
"$flyover" --window-id "$window" --frames 60 --trace "$work/trace" >"$work/stdout" 2>"$work/stderr" &
flyover_pid=$!
wait_exit
[[ $status == 0 ]] || fail "--window-id --frames 60: exit code $status"
[[ $(wc -l <"$work/trace") == 60 ]] || fail "--window-id --frames 60: $(wc -l <"$work/trace") frames"
# The seed it said, or none.
said_seed() { sed -n 's/^flyover: the world of --seed \([0-9]*\)$/\1/p' "$work/stderr"; }
seed=$(said_seed)
[[ -n $seed && $(wc -l <"$work/stderr") == 1 ]] || fail "--window-id: said $(cat "$work/stderr")"
"$flyover" --headless --autopilot --frames 60 --seed "$seed" --trace "$work/headless.trace" \
  --enhanced=1280x720 --screenshot "$work/headless.png" >/dev/null
cmp -s "$work/trace" "$work/headless.trace" || fail "the window's flight is not the headless autopilot's"
xwininfo -id "$window" >/dev/null 2>&1 || fail "the window is gone after the run"
[[ $(title) == '"test window"' ]] || fail "the run renamed the window to $(title)"
[[ ! -s "$work/stdout" ]] || fail "--window-id: wrote $(wc -c <"$work/stdout") bytes on standard output"
import -window "$window" "$work/capture.png"
differ=$(compare -metric AE "$work/capture.png" "$work/headless.png" null: 2>&1 || true)
[[ $differ == 0 ]] || fail "the window's picture: $differ pixels differ from the headless frame"
# Told otherwise, the picture keeps 4:3 between bars.
"$flyover" --window-id "$window" --frames 60 --no-widescreen --seed "$seed" >/dev/null 2>&1 ||
  fail "--no-widescreen: exit code $?"
import -window "$window" "$work/capture.png"
is_black 160x720+0+0 "--no-widescreen: the bar on the left"
is_black 160x720+1120+0 "--no-widescreen: the bar on the right"

# XSCREENSAVER_WINDOW and --root, as xscreensaver starts it: flying until
# SIGTERM, which ends it with exit code 0 and leaves the window.
rm "$work/trace"
XSCREENSAVER_WINDOW=$window "$flyover" --root --trace "$work/trace" >"$work/stdout" 2>"$work/stderr" &
flyover_pid=$!
wait_for_frames 30
kill -TERM "$flyover_pid"
wait_exit
[[ $status == 0 ]] || fail "SIGTERM: exit code $status"
root_seed=$(said_seed)
[[ -n $root_seed && $(wc -l <"$work/stderr") == 1 ]] || fail "SIGTERM: said $(cat "$work/stderr")"
xwininfo -id "$window" >/dev/null 2>&1 || fail "the window is gone after SIGTERM"
[[ $(title) == '"test window"' ]] || fail "SIGTERM: the window is named $(title)"
"$flyover" --headless --autopilot --frames 30 --seed "$root_seed" --trace "$work/root.trace" \
  >/dev/null
head -n 30 "$work/trace" | cmp -s - "$work/root.trace" || fail "--root: not the autopilot's flight"

# A seed given is the world flown, said nowhere.
"$flyover" --window-id "$window" --frames 30 --seed "$seed" --trace "$work/trace" \
  >"$work/stdout" 2>"$work/stderr" &
flyover_pid=$!
wait_exit
[[ $status == 0 && ! -s "$work/stderr" ]] || fail "--seed $seed: exit code $status, said $(cat "$work/stderr")"
head -n 30 "$work/headless.trace" | cmp -s - "$work/trace" || fail "--seed $seed: not that world's flight"

# A person at an ordinary window ends the run at once, with exit code 0: a
# key, a click, pointer motion. The pointer is put in the window first, so
# that the key goes to it.
xdotool mousemove 640 360
for input in "key a" "click 1" "mousemove 700 400"; do
  rm -f "$work/trace"
  "$flyover" --window-id "$window" --trace "$work/trace" >"$work/stdout" 2>"$work/stderr" &
  flyover_pid=$!
  wait_for_frames 10
  xdotool $input
  wait_exit
  [[ $status == 0 ]] || fail "--window-id and xdotool $input: exit code $status"
  xwininfo -id "$window" >/dev/null 2>&1 || fail "xdotool $input: the window is gone"
done

# A window id that is no window is refused as no display, in one line that
# names it and sends nobody to fly headless.
code=0
"$flyover" --window-id 0x7ffffff --seed 0 >/dev/null 2>"$work/stderr" || code=$?
[[ $code == 3 && "$(<"$work/stderr")" == \
  "flyover: cannot draw into the screensaver's window: no X window 0x7ffffff on the display" ]] ||
  fail "--window-id of no window: exit code $code"
echo "window screensaver: ok"
