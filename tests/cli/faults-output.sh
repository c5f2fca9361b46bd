# Outputs that fail. Standard output that fails during the progress dots:
# the run ends with the error number of the failed write as exit code, and
# the run-time error line, which standard output cannot take either, goes to
# standard error. A trace that fails ends the run at once. A run with no
# frame makes no file. A recorder that cannot start is found before the run.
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
# (With no frame shown, no trace file is made at all.)
cat "$work/trace" >"$work/out" 2>/dev/null
check "standard output closed, the trace file stays clean" 9 "" \
  "Runtime error 009 at 0002:0001.\r\n"

# Nor may a file take a closed standard error's place and catch the copy.
"$flyover" --headless --frames 1 --trace "$work/trace" >/dev/full 2>&-
code=$?
cat "$work/trace" >"$work/out" 2>/dev/null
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

# A trace nobody reads ends an endless run at once, however it fails. The
# PNG frames count the frames drawn: no more than the trace lines that fit
# before the write that fails, in the stream's buffer and the pipe, and in
# what head reads at once (each buffer at most 64 KiB).
"$flyover" --headless --frames 50 --trace - 2>/dev/null | tail -n +2 >"$work/lines"
shortest=$(awk '{ n = length($0) + 1; if (!m || n < m) m = n } END { print m }' "$work/lines")
pipe=$(python3 -c 'import fcntl, os; print(fcntl.fcntl(os.pipe()[1], 1032))') # F_GETPIPE_SZ
for target in pipe /dev/full; do
  rm -rf "$work/png" && mkdir "$work/png"
  if [[ $target == pipe ]]; then
    timeout 60 "$flyover" --headless --frames 4294967295 --png "$work/png" --trace - \
      2>"$work/err" | head -n 1 >/dev/null
    code=${PIPESTATUS[0]}
    want="flyover: standard output: Broken pipe" most=$(((pipe + 2 * 65536) / shortest + 2))
  else
    timeout 60 "$flyover" --headless --frames 4294967295 --png "$work/png" --trace /dev/full \
      >/dev/null 2>"$work/err"
    code=$?
    want="flyover: /dev/full: No space left on device" most=$((65536 / shortest + 2))
  fi
  drawn=$(ls "$work/png" | wc -l)
  if [[ $code == 4 && "$(<"$work/err")" == "$want" && $drawn -le $most ]]; then
    echo "ok   a trace into $target that fails ends the run after $drawn frames"
  else
    fail "trace into $target: exit code $code, $drawn frames (at most $most), stderr '$(<"$work/err")'"
  fi
done

# A plain file cut short (by a file size limit of 8 KiB, its signal ignored)
# is removed, and named with the cause.
for output in "--trace $work/t" "--record $work/g.gif"; do
  read -r -a options <<<"$output"
  (trap '' XFSZ && ulimit -f 8 && exec "$flyover" --headless --frames 300 "${options[@]}") \
    >/dev/null 2>"$work/err"
  code=$?
  : >"$work/out"
  [[ ! -e ${options[1]} ]] || fail "$output cut short: the file is left"
  check "$output cut short" 4 "" "flyover: ${options[1]}: File too large\n"
done

# Runs that show no frame make none of their files and leave files that were
# there as they were; one that ended well says why nothing was written.
cat >"$work/keys.flight" <<'SCRIPT'
key up
SCRIPT
dots=............
note="flyover: no frame was shown, so nothing was written to $work/t, $work/g.gif, $work/p/frame-*.png or $work/s.png\n"
printf old >"$work/old"
while IFS='|' read -r what want_code want_out want_err stdout args; do
  rm -rf "$work/t" "$work/g.gif" "$work/p" && mkdir "$work/p"
  cp "$work/old" "$work/s.png"
  read -r -a options <<<"$args"
  "$flyover" --headless "${options[@]}" --trace "$work/t" --record "$work/g.gif" --png "$work/p" \
    --screenshot "$work/s.png" >"${stdout:-$work/out}" 2>"$work/err" </dev/null
  code=$?
  [[ -n $stdout ]] && : >"$work/out"
  made=$(ls "$work/t" "$work/g.gif" "$work/p"/* 2>/dev/null | paste -sd ' ')
  cmp -s "$work/s.png" "$work/old" || made+=" (the screenshot written over)"
  [[ -z "$made" ]] || fail "$what: left $made"
  check "$what" "$want_code" "$want_out" "$want_err"
done <<CASES
--frames 0|0|$dots|$note||--frames 0
a script with keys only|0|$dots|$note||--script $work/keys.flight
conventional memory exhausted|203|Runtime error 203 at 0001:0001.\r\n|||--frames 5 --memory 0
standard output full|28||Runtime error 028 at 0002:0001.\r\n|/dev/full|--frames 5
CASES

# The recorder's thread cannot start: a stack limit of 1 GB for it does not
# fit in the address space allowed, which the run itself fits in.
limits="ulimit -v 400000 && ulimit -s 1000000"
if (eval "$limits" && "$flyover" --headless --frames 1 >/dev/null 2>&1); then
  (eval "$limits" && exec "$flyover" --headless --frames 1 --record "$work/r.gif") \
    >"$work/out" 2>"$work/err"
  code=$?
  [[ ! -e "$work/r.gif" ]] || fail "a recorder that cannot start left $work/r.gif"
  check "the recorder's thread cannot start" 2 "" \
    "flyover: $work/r.gif: the recorder cannot start: Resource temporarily unavailable\n"
else
  echo "skip the recorder's thread: this build does not run within $limits"
fi

# An output named for another format than it gets: a warning line naming
# the option, the file and the format written, and the run goes on to write
# it. Folders (--png, --export-maps) hold files named .png whatever the
# folder's name.
mkdir -p "$work/named"
while IFS='|' read -r what arguments written format out warning; do
  rm -rf "$work/named"/*
  read -ra args <<<"$arguments"
  (cd "$work/named" && mkdir frames.gif maps.jpg &&
    exec "$flyover" "${args[@]}" >"$work/out" 2>"$work/err" </dev/null)
  code=$?
  magic=$(head -c 4 "$work/named/$written" 2>/dev/null | tr -dc 'A-Z')
  [[ $magic == "$format" ]] || fail "$what: $written holds '$magic', not $format"
  check "$what" 0 "$out" "$warning"
done <<CASES
a screenshot named .jpg|--headless --frames 3 --screenshot f.jpg|f.jpg|PNG|$dots|flyover: --screenshot f.jpg: written as a PNG, whatever .jpg says\n
a screenshot named .PNG|--headless --frames 3 --screenshot f.PNG|f.PNG|PNG|$dots|
a recording named .png|--headless --frames 3 --record f.png|f.png|GIF|$dots|flyover: --record f.png: written as an animated GIF, whatever .png says\n
a recording named .avi|--headless --frames 3 --record f.avi|f.avi|GIF|$dots|flyover: --record f.avi: written as an animated GIF, whatever .avi says\n
both|--headless --frames 3 --record f.jpg --screenshot f.gif|f.jpg|GIF|$dots|flyover: --screenshot f.gif: written as a PNG, whatever .gif says\nflyover: --record f.jpg: written as an animated GIF, whatever .jpg says\n
a recording named .Gif|--headless --frames 3 --record f.Gif|f.Gif|GIF|$dots|
a recording without an extension|--headless --frames 3 --record f|f|GIF|$dots|
frames in a folder named .gif|--headless --frames 3 --png frames.gif|frames.gif/frame-000003.png|PNG|$dots|
maps in a folder named .jpg|--export-maps maps.jpg|maps.jpg/height.png|PNG|$dots\nwrote maps.jpg/height.png and maps.jpg/colour.png\n|
CASES

finish
