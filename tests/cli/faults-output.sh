# Standard output that fails during the progress dots: the run ends with the
# error number of the failed write as exit code, and the run-time error line,
# which standard output cannot take either, goes to standard error.
source "$(dirname "$0")/faults.bash"

: >"$work/out"
"$flyover" --headless --frames 1 >/dev/full 2>"$work/err"
code=$?
check "standard output on /dev/full" 28 "" "Runtime error 028 at 0002:0001.\r\n"

"$flyover" --headless --frames 1 >&- 2>"$work/err"
code=$?
check "standard output closed" 9 "" "Runtime error 009 at 0002:0001.\r\n"

# A file opened later must not take the closed descriptor's place and catch
# the dots.
"$flyover" --headless --frames 1 --trace "$work/trace" >&- 2>"$work/err"
code=$?
cp "$work/trace" "$work/out"
check "standard output closed, the trace file stays clean" 9 "" \
  "Runtime error 009 at 0002:0001.\r\n"

# Nor may a file take a closed standard error's place and catch the copy.
"$flyover" --headless --frames 1 --trace "$work/trace" >/dev/full 2>&-
code=$?
cp "$work/trace" "$work/out"
: >"$work/err"
check "standard output full, standard error closed" 28 "" ""

# The reader goes away while the first dot waits for room in the pipe.
fill_fifo
: >"$work/out"
"$flyover" --headless --frames 1 3>&- >"$work/fifo" 2>"$work/err" &
pid=$!
if blocked_in_write "$pid"; then
  exec 3>&-
  wait "$pid"
  code=$?
else
  kill -s KILL "$pid"
  code="(never blocked)"
fi
check "broken pipe during the dots" 32 "" "Runtime error 032 at 0002:0001.\r\n"

finish
