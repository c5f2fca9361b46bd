#!/usr/bin/env bash
# A stalled recording never holds the window: with it going into a FIFO
# nobody opens or a pipe nobody reads, the frame loop waits once the
# recorder's queue is full, and SIGINT, SIGTERM or closing the window still
# end the run within a bound (255 for a signal, 4 for the close, the
# recording named as not finished either way, the trace whole).
source "$(dirname "$0")/../window/xvfb.sh"

start_xvfb 1024x768
start_window_manager

mkfifo "$work/unopened" "$work/unread"
exec 4<>"$work/unread"

# Until the trace has stopped growing for half a second: the frame loop
# waits for room in the queue (within 30 seconds).
wait_stalled() {
  local before=-1 same=0
  for _ in $(seq 600); do
    local now
    now=$(frames)
    if ((now == before)); then same=$((same + 1)); else same=0; fi
    ((same >= 10)) && return 0
    before=$now
    sleep 0.05
  done
  fail "$1: the frames never stopped"
}

for output in unopened unread; do
  for how in INT TERM close; do
    what="recording into a FIFO $output, $how"
    start_flyover --record "$work/$output"
    wait_stalled "$what"
    if [[ $how == close ]]; then
      xdotool windowactivate --sync "$window" key alt+F4
      want=4
    else
      kill -s "$how" "$flyover_pid"
      want=255
    fi
    wait_exit
    last=$(tail -c 1 "$work/trace" | od -An -c | tr -d ' ')
    [[ $status == "$want" && "$last" == '\n' &&
      "$(<"$work/stderr")" == "flyover: $work/$output: not finished: the output took nothing more" ]] ||
      fail "$what: exit code $status, trace ending in '$last'"
    echo "ok   $what: $(frames) frames traced"
  done
done
echo "window stalled: ok"
