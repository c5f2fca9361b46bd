# Conventional memory exhausted at each of the five requests: four 32,768-byte
# map blocks, then the 64,000-byte frame buffer after the twelve dots.
source "$(dirname "$0")/faults.bash"

dots=............
for memory_request in 0:1 32767:1 32768:2 65535:2 65536:3 98303:3 98304:4 131071:4 131072:5 \
  195071:5; do
  memory=${memory_request%:*} request=${memory_request#*:}
  before=
  ((request == 5)) && before=$dots
  attempt --headless --frames 1 --memory "$memory"
  check "--memory $memory fails request $request" 203 "${before}Runtime error 203 at 0001:000$request.\r\n" ""
done

attempt --headless --frames 1 --memory 195072
check "--memory 195072 is enough" 0 "$dots" ""

# The error line, lost on standard output, is copied to standard error.
"$flyover" --headless --frames 1 --memory 0 >/dev/full 2>"$work/err"
code=$?
: >"$work/out"
check "--memory 0 with standard output on /dev/full" 203 "" "Runtime error 203 at 0001:0001.\r\n"

# Out of address space (ulimit -v, in KiB): what can be foreseen is found
# before the run (exit code 2, one line, nothing written); what cannot ends
# the run with 6, one line, the trace and the recording finished.
# limited KIB ARGS...: the program under the limit, in $work/out, err, code.
limited() {
  local kib=$1
  shift
  # The threads' stacks at the size the cases count on.
  (ulimit -s 8192 && ulimit -v "$kib" && exec "$flyover" "$@") >"$work/out" 2>"$work/err" </dev/null
  code=$?
  echo "$code" >"$work/code"
}
# The address space a plain run needs (its libraries mapped and the
# landscape built) differs from build to build: the limits count from it.
base=
for ((kib = 16000; kib <= 400000; kib += 4000)); do
  limited "$kib" --headless --frames 1
  ((code == 0)) && base=$kib && break
done
if [[ -z $base ]]; then
  # A build whose runtime reserves more than that (a sanitizer's shadow memory).
  echo "skip ulimit -v: the program cannot start under 400 MB of address space"
else
  # 16 MB more: not the 33 MB of a 7680 x 4320 picture, nor the 64 MB of
  # eight threads' stacks.
  while IFS='|' read -r message arguments; do
    read -ra words <<<"$arguments"
    limited $((base + 16000)) "${words[@]}" --trace "$work/t.trace"
    check "ulimit -v $base + 16000, $arguments" 2 "" "flyover: $message\n"
    [[ -e "$work/t.trace" ]] && fail "ulimit -v $base + 16000, $arguments: a trace was written"
  done <<EOT
--enhanced=7680x4320: not enough memory for the picture|--headless --frames 5 --threads 1 --enhanced=7680x4320
the enhanced picture's 8 threads cannot start: Resource temporarily unavailable (try fewer with --threads)|--headless --frames 5 --threads 8 --enhanced=320x200
EOT
  gif_frames=${GIF_FRAMES:?the gif_frames tool}
  rm -f "$work/t.trace" "$work/r.gif" "$work/read.gif"
  # Room for the true-colour picture drawn on four threads, not for the
  # recorder's queue of them: the recording goes into a FIFO that nobody
  # reads until memory has run out, so the recorder takes no frame and the
  # queue grows, whatever the speed of the machine or the build. Then the
  # FIFO is read, and the run finishes its recording into it.
  mkfifo "$work/r.gif"
  limited $((base + 300000)) --headless --frames 100 --threads 4 --enhanced=7680x4320 \
    --record "$work/r.gif" --trace "$work/t.trace" &
  flying=$!
  for _ in $(seq 600); do
    grep -q . "$work/err" 2>/dev/null && break
    kill -0 "$flying" 2>/dev/null || break
    sleep 0.1
  done
  timeout 60 cat "$work/r.gif" >"$work/read.gif"
  wait "$flying"
  code=$(<"$work/code")
  lines=$(wc -l <"$work/t.trace")
  frames=$("$gif_frames" "$work/read.gif" 2>&1)
  last=$(tail -c 1 "$work/t.trace" | od -An -c | tr -d ' ')
  # Where the shortage falls first depends on how the build's libraries
  # place their memory: after some frames, both outputs whole; or at the
  # first, nothing written to either.
  if [[ $code == 6 && "$(<"$work/err")" == "flyover: out of memory while flying" ]] &&
    { [[ $lines -gt 0 && "$frames" == "$lines" && "$last" == '\n' ]] ||
      [[ $lines -eq 0 && ! -s "$work/read.gif" ]]; }; then
    echo "ok   ulimit -v $base + 300000, a 7680 x 4320 recording: 6 after $lines frames, both whole"
  else
    fail "ulimit -v $base + 300000, a 7680 x 4320 recording: exit code $code, $lines trace lines ending" \
      "in '$last', GIF: $frames, stderr '$(<"$work/err")'"
  fi
fi

finish
