# Flight scripts that cannot be used: exit 2, one line on standard error
# naming the file (and the line, where there is one), nothing on standard
# output: not even a dot, the script is read before start-up.
source "$(dirname "$0")/faults.bash"

script_fails() {
  local what=$1 path=$2 message=$3
  attempt --headless --script "$path"
  check "$what" 2 "" "flyover: $path$message\n"
}

script_fails "missing" "$work/missing.flight" ": No such file or directory"
script_fails "a directory" "$work" ": is a directory, not a flight script"
# Opens, then every read fails (EIO: address 0 of the reader is not mapped).
script_fails "a read error" /proc/self/mem ": cannot be read"

printf 'frames 10\n\x7fELF\x02\x01\x01\x00\x00\x00\n' >"$work/binary.flight"
script_fails "binary" "$work/binary.flight" ":2: not a text line (it holds a NUL byte)"
printf '\xc3\x28\xff\xfe frames 1\n' >"$work/noise.flight"
script_fails "binary without NUL bytes" "$work/noise.flight" \
  ":1: unknown command '\xc3\x28\xff\xfe' (expected key, mouse or frames)"
printf 'frames 3\nmouse 4\n' >"$work/short.flight"
script_fails "a bad line" "$work/short.flight" ":2: mouse needs DX and DY"

# What came from the file or the command line is shown escaped: a path or a
# word with a line end or an escape sequence stays one plain line.
printf 'frames 1\nkey \033[2Jleft\n' >"$work/escape.flight"
script_fails "an escape sequence" "$work/escape.flight" ":2: unknown key name '\\\\e[2Jleft'"
attempt --headless --script "$work/new
line.flight"
check "a line end in the path" 2 "" "flyover: $work/new\\\\nline.flight: No such file or directory\n"
# A byte-order mark at the start is no part of the first command.
printf '\xef\xbb\xbfframes 2\n' >"$work/marked.flight"
attempt --headless --script "$work/marked.flight" --trace "$work/marked.trace"
check "a byte-order mark" 0 "............" ""
[[ $(wc -l <"$work/marked.trace") == 2 ]] || fail "a byte-order mark: not two frames"

truncate -s 17M "$work/huge.flight"
script_fails "huge" "$work/huge.flight" ": too large for a flight script (more than 16 MiB)"
script_fails "endless" /dev/zero ": too large for a flight script (more than 16 MiB)"

# Permission bits do not stop root: the unreadable file is tried as nobody.
printf 'frames 1\n' >"$work/secret.flight"
chmod 600 "$work/secret.flight"
if ((EUID == 0)); then
  chmod 755 "$work"
  cp "$flyover" "$work/flyover"
  setpriv --reuid=65534 --regid=65534 --clear-groups "$work/flyover" --headless \
    --script "$work/secret.flight" >"$work/out" 2>"$work/err"
  code=$?
else
  chmod 000 "$work/secret.flight"
  attempt --headless --script "$work/secret.flight"
fi
check "unreadable" 2 "" "flyover: $work/secret.flight: Permission denied\n"

finish
