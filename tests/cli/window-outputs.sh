#!/usr/bin/env bash
# The window's outputs at the end of a run: every fatal signal, during the
# progress dots or mid-flight, ends it with exit code 255 (the interrupts)
# or by itself once the outputs are finished (the others), and leaves nothing
# (dots) or a recording with its trailer holding as many frames as the trace
# has lines, the trace ending at a line end (mid-flight); outputs that fail
# are each named with their cause; a screenshot F12 could not write shows in
# the exit code.
source "$(dirname "$0")/../window/xvfb.sh"
source "$(dirname "$0")/signals.bash"
gif_frames=${GIF_FRAMES:?the gif_frames tool}

start_xvfb 1024x768

for signal in HUP QUIT INT TERM XCPU USR1 USR2 ALRM; do
  rm -f "$work/trace" "$work/g.gif"
  fill_fifo
  "$flyover" --record "$work/g.gif" --trace "$work/trace" 3>&- >"$work/fifo" 2>"$work/stderr" &
  flyover_pid=$!
  blocked_in_write "$flyover_pid" || fail "SIG$signal during the dots: never blocked"
  kill -s "$signal" "$flyover_pid"
  wait_exit
  exec 3>&-
  [[ $status == $(signal_exit_code $signal) && ! -e "$work/trace" && ! -e "$work/g.gif" && ! -s "$work/stderr" ]] ||
    fail "SIG$signal during the dots: exit code $status, $(ls "$work" | paste -sd ' ')"
  echo "ok   SIG$signal during the dots: no file"

  rm -f "$work/trace"
  start_flyover --record "$work/g.gif"
  kill -s "$signal" "$flyover_pid"
  wait_exit
  lines=$(wc -l <"$work/trace")
  frames=$("$gif_frames" "$work/g.gif" 2>&1 || true)
  last=$(tail -c 1 "$work/trace" | od -An -c | tr -d ' ')
  [[ $status == $(signal_exit_code $signal) && "$frames" == "$lines" && "$last" == '\n' && ! -s "$work/stderr" ]] ||
    fail "SIG$signal mid-flight: exit code $status, $lines trace lines ending in '$last'," \
      "GIF: $frames"
  echo "ok   SIG$signal mid-flight: $lines frames"
done

# Both the trace and the recording on a full disk: the trace fails at its
# first line, which ends the run, and each is named with its cause.
ln -s /dev/full "$work/full.trace"
ln -s /dev/full "$work/full.gif"
"$flyover" --trace "$work/full.trace" --record "$work/full.gif" >/dev/null 2>"$work/stderr" &
flyover_pid=$!
wait_exit
expected="flyover: $work/full.trace: No space left on device
flyover: $work/full.gif: No space left on device"
[[ $status == 4 && "$(<"$work/stderr")" == "$expected" ]] ||
  fail "trace and recording on a full disk: exit code $status, stderr '$(<"$work/stderr")'"
echo "ok   trace and recording on a full disk: both named"

# F12 into a folder that has gone: said at once, and exit code 4 after Esc.
mkdir "$work/shots"
start_flyover --screenshot-dir "$work/shots"
rmdir "$work/shots"
xdotool key F12
for _ in $(seq 100); do
  grep -q "screenshot not written" "$work/stderr" && break
  sleep 0.05
done
xdotool key Escape
wait_exit
[[ $status == 4 && $(grep -c "screenshot not written: $work/shots/flyover-.*: No such file or directory" \
  "$work/stderr") == 1 ]] || fail "failed screenshot: exit code $status, stderr '$(<"$work/stderr")'"
echo "ok   a failed screenshot: exit code 4"
echo "window outputs: ok"
