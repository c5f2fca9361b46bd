# Shared by the tests that end the program by a signal, sourced after
# lib.sh or ../window/xvfb.sh (it works in $work): a FIFO that holds the
# first progress dot, the exit code a signal ends a run with, and waiting
# for the flight to be under way and for its end.

# A FIFO held open by the test on descriptor 3 and filled to the brim, so
# that the program's first progress dot blocks in write(2) until the test
# acts: `fill_fifo`, start the program with `3>&- >"$work/fifo"`, then
# `blocked_in_write PID`.
fill_fifo() {
  [[ -p "$work/fifo" ]] || mkfifo "$work/fifo"
  exec 3<>"$work/fifo"
  # A pipe holds 64 KiB; `timeout` stops cat once the pipe is full.
  timeout 1 cat /dev/zero >&3 || true
}
blocked_in_write() {
  local k syscall
  for ((k = 0; k < 1000; k++)); do
    read -r syscall _ <"/proc/$1/syscall" || break
    [[ "$syscall" == 1 ]] && return 0
    sleep 0.01
  done
  echo "process $1 never blocked in write" >&2
  return 1
}

# signal_exit_code SIGNAL: the exit code a run ended by SIGNAL ends with:
# 255 for the interrupts; the other signals take their course.
signal_exit_code() {
  case $1 in
    HUP | QUIT | INT | TERM) echo 255 ;;
    *) echo $((128 + $(kill -l "$1"))) ;;
  esac
}

# wait_for_lines FILE PID LINES: until FILE has LINES lines (the flight is
# under way), or the program has ended (1 then, and after 20 seconds).
wait_for_lines() {
  local k
  for ((k = 0; k < 2000; k++)); do
    [[ -s "$1" ]] && (($(wc -l <"$1") >= $3)) && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# ends_within PID SECONDS: sets code to the exit code, or to "still running"
# (and kills it) when the program has not ended by then.
ends_within() {
  local k
  for ((k = 0; k < $2 * 100; k++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.01
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -s KILL "$1"
    wait "$1" || true
    code="still running"
  else
    code=0
    wait "$1" || code=$?
  fi
}
