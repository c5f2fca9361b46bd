# A stalled output never holds the process: with the recording (a GIF, or
# a film where the build has FFmpeg's libraries) going into a FIFO nobody
# opens or a pipe nobody reads, the frame loop waits once the
# recorder's queue is full, and an interrupt still ends the run within a
# bound: exit code 255, the trace whole, the recording named as not
# finished. A trace written into a pipe nobody reads, interrupted, ends
# with 255 too.
source "$(dirname "$0")/faults.bash"

kinds=(gif)
"$flyover" --headless --frames 0 --record "$work/probe.mkv" >/dev/null 2>&1 && kinds+=(mkv)
for kind in "${kinds[@]}"; do
  mkfifo "$work/unopened.$kind" "$work/unread.$kind"
  # Held open for reading (and never read) by the test.
  exec {held}<>"$work/unread.$kind"
done

# main_waits PID: until the frame loop's thread sleeps in futex(2), waiting
# for room in the queue (or for the encoder's end); 1 when it never does.
main_waits() {
  local k syscall same=0
  for ((k = 0; k < 2000 && same < 5; k++)); do
    read -r syscall _ <"/proc/$1/syscall" 2>/dev/null || return 1
    if [[ "$syscall" == 202 ]]; then same=$((same + 1)); else same=0; fi
    sleep 0.01
  done
  ((same == 5))
}

for output in {unopened,unread}.{gif,mkv}; do
  [[ -p "$work/$output" ]] || continue
  for signal in INT TERM; do
    what="recording into a FIFO $output, SIG$signal"
    rm -f "$work/t.trace"
    "$flyover" --headless --frames 100000 --record "$work/$output" --trace "$work/t.trace" \
      >/dev/null 2>"$work/err" &
    pid=$!
    if main_waits "$pid"; then
      kill -s "$signal" "$pid"
      ends_within "$pid" 20
    else
      ends_within "$pid" 0
      code="(never waited)"
    fi
    last=$(tail -c 1 "$work/t.trace" | od -An -c | tr -d ' ')
    want="flyover: $work/$output: not finished: the output took nothing more"
    if [[ $code == 255 && "$(<"$work/err")" == "$want" && "$last" == '\n' ]]; then
      echo "ok   $what: $(wc -l <"$work/t.trace") frames traced"
    else
      fail "$what: exit code $code, trace ending in '$last', stderr '$(<"$work/err")'"
    fi
  done
done

# The trace blocked in write(2) once its lines have filled the pipe, long
# after the dots: an interrupt is no failed output.
mkfifo "$work/fifo"
exec 3<>"$work/fifo"
"$flyover" --headless --frames 100000 --trace - 3>&- >"$work/fifo" 2>"$work/err" &
pid=$!
if blocked_in_write "$pid"; then
  kill -s INT "$pid"
  ends_within "$pid" 20
else
  ends_within "$pid" 0
fi
exec 3>&-
want="flyover: standard output: not finished: the output took nothing more"
if [[ $code == 255 && "$(<"$work/err")" == "$want" ]]; then
  echo "ok   trace into a pipe nobody reads, SIGINT: 255"
else
  fail "trace into a pipe nobody reads, SIGINT: exit code $code, stderr '$(<"$work/err")'"
fi

finish
