# Shared by the window tests in tests/cli/window-*.sh: a virtual X server of
# the test's own, the program in a window on it, and ways to watch its trace.
# Sourced with the flyover binary as $1.
set -euo pipefail
flyover=$1
work=$(mktemp -d)
xvfb_pid=
flyover_pid=
trap 'cleanup' EXIT

cleanup() {
  [[ -n "$flyover_pid" ]] && kill "$flyover_pid" 2>/dev/null || true
  # Waited for: a server still going away can take the socket of the next
  # test's server, when it gets the same display number, with it.
  [[ -n "$xvfb_pid" ]] && { kill "$xvfb_pid" && wait "$xvfb_pid"; } 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  [[ -s "$work/stderr" ]] && sed 's/^/  flyover: /' "$work/stderr" >&2
  exit 1
}

# A virtual X server of the given size on a free display number of its own.
start_xvfb() {
  local size=${1:-1280x1024}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q . "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
}

# Starts the program in a window with a trace; waits for its first frames.
start_flyover() {
  "$flyover" --trace "$work/trace" "$@" >"$work/stdout" 2>"$work/stderr" &
  flyover_pid=$!
  wait_for_frames 5
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^flyover' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window"
  # Without a window manager, key focus follows the pointer.
  xdotool mousemove --window "$window" 10 10
  sleep 0.2
}

frames() { [[ -f "$work/trace" ]] && wc -l <"$work/trace" || echo 0; }

# Waits until N frames in all were presented.
wait_for_frames() {
  local want=$1
  for _ in $(seq 200); do
    (($(frames) >= want)) && return 0
    kill -0 "$flyover_pid" 2>/dev/null || fail "flyover ended early"
    sleep 0.05
  done
  fail "no frame $want presented"
}

# Lets a few frames pass, so that what was sent has been drained.
settle() { wait_for_frames $(($(frames) + ${1:-5})); }

# A field of the last trace line (heading, posx, posy, camera, ball, fb, video).
field() { tail -1 "$work/trace" | tr ' ' '\n' | sed -n "s/^$1=//p"; }

# A field of the trace line of frame N.
field_at() { sed -n "${2}p" "$work/trace" | tr ' ' '\n' | sed -n "s/^$1=//p"; }

# Waits up to five seconds for the program to end; sets status to its exit
# code (or to "running").
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$flyover_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$flyover_pid" 2>/dev/null; then
    status=running
    return
  fi
  status=0
  wait "$flyover_pid" || status=$?
  flyover_pid=
}

# The window's picture as a PNG.
capture() { xwd -id "$window" -silent | convert xwd:- "$1"; }

# Holds the program in its wait for a keystroke: Ctrl+Break gives a key
# code of 0, after which the drain reads one more key, waiting for it. While
# it waits no frame is presented, so the picture stands still.
hold() {
  xdotool key ctrl+Pause
  sleep 0.3
  held_at=$(frames)
}

# Fails unless the program is still held (no frame presented since hold).
still_held() {
  sleep 0.3
  [[ $(frames) -eq $held_at ]] || fail "$1: a frame was presented while held"
}

# Fails unless the window's picture, cropped to GEOMETRY, shows the program's
# own screenshot PNG exactly: one sample at the middle of each shown pixel.
shows_picture() {
  local geometry=$1 shot=$2 what=$3 size
  size=$(identify -format %wx%h "$shot")
  capture "$work/capture.png"
  convert "$work/capture.png" -crop "$geometry" +repage -sample "${size}!" "$work/sampled.png"
  local differ
  differ=$(compare -metric AE "$work/sampled.png" "$shot" null: 2>&1 || true)
  [[ "$differ" == 0 ]] || fail "$what: $differ pixels differ from the screenshot"
}

# Fails unless the window's picture is black in GEOMETRY.
is_black() {
  local level
  level=$(convert "$work/capture.png" -crop "$1" +repage -format '%[fx:maxima]' info:)
  [[ "$level" == 0 ]] || fail "$2: not black ($level)"
}

# The newest screenshot F12 wrote into DIR.
newest_shot() { ls -t "$1"/flyover-*.png 2>/dev/null | head -1; }

# Takes a screenshot with F12; sets shot to its file.
screenshot() {
  local before
  before=$(ls "$1" | wc -l)
  xdotool key F12
  for _ in $(seq 50); do
    (($(ls "$1" | wc -l) > before)) && break
    sleep 0.05
  done
  shot=$(newest_shot "$1")
  [[ -n "$shot" ]] || fail "F12 wrote no screenshot"
}
