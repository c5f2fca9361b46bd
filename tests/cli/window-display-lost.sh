#!/usr/bin/env bash
# Losing the display mid-flight or while the program waits for a keystroke:
# the window destroyed from outside, its client killed (xdotool windowkill,
# xkill), the X server killed. Each ends with one line saying so and exit
# code 5, the dots on standard output as they were, and the recording and
# the trace finished: a GIF that decodes with as many frames as the trace
# has lines, a trace ending at a line end.
source "$(dirname "$0")/../window/xvfb.sh"

lose_display() {
  local how=$1 moment=$2 message
  # A server of its own for each case (the last one was waited for); the
  # number of the last one is not read for the new one's.
  rm -f "$work/display"
  start_xvfb 800x600
  message="the display $DISPLAY went away (the X server ended the connection: it stopped, or the window was killed from outside)"
  [[ $how == windowclose ]] && message="the window on the display $DISPLAY was destroyed from outside"
  start_flyover --record "$work/flight.gif" --scale 1
  [[ $moment == held ]] && hold
  case $how in
    windowclose) xdotool windowclose "$window" ;;
    windowkill) xdotool windowkill "$window" ;;
    xkill) xkill -id "$window" >/dev/null ;;
    server) kill "$xvfb_pid" ;;
  esac
  wait_exit
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  how+=" ($moment)"
  [[ $status == 5 ]] || fail "$how: exit code $status"
  [[ $(wc -l <"$work/stderr") == 1 ]] || fail "$how: not one line on stderr"
  grep -qxF "flyover: $message" "$work/stderr" || fail "$how: $(cat "$work/stderr")"
  [[ $(<"$work/stdout") == "............" ]] || fail "$how: stdout $(od -An -c "$work/stdout")"
  [[ -z $(tail -c 1 "$work/trace") ]] || fail "$how: the trace ends mid-line"
  local lines gif
  lines=$(wc -l <"$work/trace")
  gif=$(identify -regard-warnings -format '%n\n' "$work/flight.gif" 2>&1 | head -1) ||
    fail "$how: the recording does not decode: $gif"
  [[ $gif == "$lines" ]] || fail "$how: $gif frames recorded, $lines traced"
  echo "ok   $how ($lines frames)"
}

while read -r how moment; do
  lose_display "$how" "$moment"
done <<EOT
windowclose flying
windowkill flying
xkill flying
server flying
windowclose held
xkill held
server held
EOT
echo "window display lost: ok"
