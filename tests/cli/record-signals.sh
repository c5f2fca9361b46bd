# Every fatal signal ends a headless run cleanly, at every moment: during the
# progress dots nothing has been made yet and nothing is left; mid-flight the
# recording is closed with its trailer, holding as many frames as the trace
# has lines, and the trace ends at a line end. Exit code 255 for the
# interrupts; the other signals that end a process then take their course
# (exit status 128 + N).
source "$(dirname "$0")/faults.bash"
gif_frames=${GIF_FRAMES:?the gif_frames tool}

# stop PID SIGNAL: sends SIGNAL, then sets code to the exit code (or to
# "still running" when the program did not end within ten seconds).
stop() {
  kill -s "$2" "$1"
  ends_within "$1" 10
}

for signal in HUP QUIT INT TERM XCPU USR1 USR2 ALRM; do
  # During the dots: the first one waits for room in a full pipe.
  rm -f "$work/s.gif" "$work/s.trace"
  fill_fifo
  "$flyover" --headless --frames 4294967295 --record "$work/s.gif" --trace "$work/s.trace" \
    3>&- >"$work/fifo" 2>"$work/err" &
  pid=$!
  if blocked_in_write "$pid"; then
    stop "$pid" "$signal"
  else
    kill -s KILL "$pid"
    code="(never blocked)"
  fi
  exec 3>&-
  left=$(ls "$work" | grep -E '^s\.(gif|trace)$' | paste -sd ' ')
  if [[ $code == $(signal_exit_code $signal) && -z "$left" && ! -s "$work/err" ]]; then
    echo "ok   SIG$signal during the dots: no file"
  else
    fail "SIG$signal during the dots: exit code $code, left '$left', stderr '$(<"$work/err")'"
  fi

  # Mid-flight: once the first trace lines are out.
  rm -f "$work/s.gif" "$work/s.trace"
  "$flyover" --headless --frames 4294967295 --record "$work/s.gif" --trace "$work/s.trace" \
    >/dev/null 2>"$work/err" &
  pid=$!
  if wait_for_lines "$work/s.trace" "$pid" 1; then
    stop "$pid" "$signal"
  else
    stop "$pid" KILL
  fi
  lines=$(wc -l <"$work/s.trace")
  frames=$("$gif_frames" "$work/s.gif" 2>&1)
  last=$(tail -c 1 "$work/s.trace" | od -An -c | tr -d ' ')
  if [[ $code == $(signal_exit_code $signal) && $lines -gt 0 && "$frames" == "$lines" && "$last" == '\n' &&
    ! -s "$work/err" ]]; then
    echo "ok   SIG$signal mid-flight: $lines frames"
  else
    fail "SIG$signal mid-flight: exit code $code, $lines trace lines ending in '$last'," \
      "GIF: $frames, stderr '$(<"$work/err")'"
  fi
done

finish
