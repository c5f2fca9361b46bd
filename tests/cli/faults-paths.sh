# Outputs that name the same file as another output or as the flight script,
# and outputs that cannot be created, are found before the run: exit code 2,
# one line naming the path and why, nothing written, the script unchanged.
source "$(dirname "$0")/faults.bash"
mkdir "$work/t" && cd "$work/t" || exit 1

printf 'frames 3\n' >a.flight
ln -s a.flight l
ln a.flight h
ln -s nothere dangling
ln -s loop1 loop2 && ln -s loop2 loop1
mkdir d sub named
cp a.flight named/frame-000001.png
ln a.flight d/frame-000007.png
state() { find . -printf '%p %s %n\n' | sort; }
state >"$work/before"

while IFS='|' read -r what err args; do
  read -r -a options <<<"$args"
  attempt --headless "${options[@]}"
  state >"$work/after"
  cmp -s "$work/before" "$work/after" ||
    fail "$what: files changed: $(diff "$work/before" "$work/after" | paste -sd ' ')"
  check "$what" 2 "" "flyover: $err\n"
done <<'CASES'
the trace over the script|--trace a.flight is the flight script a.flight|--script a.flight --trace a.flight
the recording over it through a symbolic link|--record l is the flight script a.flight|--script a.flight --record l
the screenshot over it through a hard link|--screenshot h is the flight script a.flight|--script a.flight --screenshot h
a PNG frame over it|--png named would write over the flight script named/frame-000001.png|--script named/frame-000001.png --png named
a PNG frame over it through a hard link|--png d would write over the flight script a.flight|--script a.flight --png d
trace and recording in one new file|--trace x and --record x are the same file|--frames 3 --trace x --record x
one new file, once through a dangling link|--trace dangling and --record nothere are the same file|--frames 3 --trace dangling --record nothere
one new file, once through another folder|--trace sub/../x and --screenshot x are the same file|--frames 3 --trace sub/../x --screenshot x
the recording as a PNG frame|--record d/frame-000002.png is one of the frames of --png d|--frames 3 --png d --record d/frame-000002.png
the screenshot as a linked PNG frame|--screenshot h is one of the frames of --png d|--frames 3 --png d --screenshot h
the screenshot an existing folder|d: is a directory|--frames 3 --screenshot d
the screenshot a folder's name|d/: names a directory, not a file|--frames 3 --screenshot d/
the trace a missing folder's name|sub/x/: names a directory, not a file|--frames 3 --trace sub/x/
the recording a symbolic link loop|loop1: Too many levels of symbolic links|--frames 3 --record loop1
the screenshot in a missing folder|no/s.png: no folder no to write it in|--frames 3 --screenshot no/s.png
the PNG frames in a file|a.flight: not a directory|--frames 3 --png a.flight
CASES

# Standard output as a file: the trace there and the recording there mix.
"$flyover" --headless --frames 3 --trace - --record "$work/out" >"$work/out" 2>"$work/err" </dev/null
code=$?
check "the trace on standard output, the recording there too" 2 "" \
  "flyover: --trace - and --record $work/out are the same file\n"

# Folders nobody may write in, root included (permission bits do not stop
# root; /proc takes no new file from anyone). The cause depends on who asks.
for args in "--trace /proc/flyover.trace" "--record /proc/flyover.gif" \
  "--screenshot /proc/flyover.png" "--png /proc"; do
  read -r -a options <<<"$args"
  attempt --headless --frames 3 "${options[@]}"
  path=${options[1]}
  [[ $path == /proc ]] && path=/proc/frame-000001.png
  err=$(<"$work/err")
  if [[ $code == 2 && ! -s "$work/out" && $(wc -l <"$work/err") == 1 && $err == "flyover: $path: "* ]]
  then
    echo "ok   $args: $err"
  else
    fail "$args: exit code $code, stderr '$err'"
  fi
done
# A folder closed by its mode, for those its mode binds (not root).
mkdir closed && chmod 555 closed
if [[ -w closed ]]; then
  echo "skip a folder of mode 555: this user (root) may write in it anyway"
else
  attempt --headless --frames 3 --screenshot closed/s.png
  check "the screenshot in a folder of mode 555" 2 "" "flyover: closed/s.png: Permission denied\n"
fi
cmp -s a.flight <(printf 'frames 3\n') || fail "the flight script changed"

finish
