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

finish
