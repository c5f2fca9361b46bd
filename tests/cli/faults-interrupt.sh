# SIGINT, SIGTERM, SIGHUP or SIGQUIT while start-up writes the progress dots:
# exit 255 at once, nothing more written anywhere.
source "$(dirname "$0")/faults.bash"

# interrupt_blocked SIGNAL: sends SIGNAL to the program ($pid) once its
# first dot waits in the FIFO, sets code, and reads into $work/out what the
# program managed to write, which would follow the 64 KiB of filler.
interrupt_blocked() {
  if blocked_in_write "$pid"; then
    kill -s "$1" "$pid"
    wait "$pid"
    code=$?
  else
    kill -s KILL "$pid"
    code="(never blocked)"
  fi
  timeout 2 head -c 65536 <&3 >/dev/null
  timeout 0.2 cat <&3 >"$work/out"
  exec 3>&-
}

for signal in INT TERM HUP QUIT; do
  fill_fifo
  "$flyover" --headless --frames 1 3>&- >"$work/fifo" 2>"$work/err" &
  pid=$!
  interrupt_blocked "$signal"
  check "SIG$signal while the first dot waits" 255 "" ""
done

# Started with SIGHUP ignored, as nohup starts it, the program leaves it
# ignored; SIGTERM still ends it.
fill_fifo
(trap '' HUP && exec "$flyover" --headless --frames 1 3>&- >"$work/fifo" 2>"$work/err") &
pid=$!
if blocked_in_write "$pid"; then
  ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$pid/status")
  ((0x$ignored & 1)) || fail "SIGHUP under nohup: not ignored (ignored signals $ignored)"
fi
interrupt_blocked TERM
check "SIGTERM with SIGHUP ignored" 255 "" ""

finish
