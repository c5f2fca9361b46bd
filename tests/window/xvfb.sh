# Shared by the window tests in tests/cli/window-*.sh: a virtual X server of
# the test's own, the program in a window on it, and ways to watch its trace.
# Sourced with the flyover binary as $1.
set -euo pipefail
flyover=$1
work=$(mktemp -d)
# The window's settings file of the test's own, not the user's, in which
# the first window's line of keys was shown already.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/flyover"
echo "keys-hinted = yes" >"$XDG_CONFIG_HOME/flyover/flyover.conf"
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
# It never resets: by default it does each time its last client leaves
# (the program that ended, an xdotool), and refuses the next one until done.
start_xvfb() {
  local size=${1:-1280x1024}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q . "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
}

# A window manager (openbox) on the server, ended with the test; it runs
# once it names itself on the root window (within 20 seconds).
start_window_manager() {
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  trap 'kill $wm_pid 2>/dev/null || true; cleanup' EXIT
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

# Starts the program in a window with a trace; waits for its first frames.
start_flyover() {
  # The trace of a run before would count as this one's frames.
  rm -f "$work/trace"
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
  # Without a window manager, key focus follows the pointer; with one, the
  # window manager gives the new window the focus.
  xdotool mousemove --window "$window" 10 10
  for _ in $(seq 200); do
    [[ $(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p') == "$window" ||
      $(xdotool getwindowfocus 2>/dev/null) == "$window" ]] && return 0
    sleep 0.1
  done
  fail "the window has no key focus: pointer $(xdotool getmouselocation 2>&1), focus $(xdotool getwindowfocus 2>&1)"
}

frames() { [[ -f "$work/trace" ]] && wc -l <"$work/trace" || echo 0; }

# Waits until N frames in all were presented (up to 30 seconds).
wait_for_frames() {
  local want=$1
  for _ in $(seq 600); do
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

# Waits up to 30 seconds for the program to end; sets status to its exit
# code (or to "running").
wait_exit() {
  for _ in $(seq 600); do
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
# it waits no frame is presented, so the picture stands still: held once no
# frame came for a second (70 would come in that time), within 30 seconds.
hold() {
  xdotool key ctrl+Pause
  local deadline=$((SECONDS + 30)) count same=0
  held_at=$(frames)
  while ((same < 10)); do
    ((SECONDS < deadline)) || fail "not held: frames go on after Ctrl+Break"
    sleep 0.1
    count=$(frames)
    if ((count == held_at)); then
      same=$((same + 1))
    else
      same=0
      held_at=$count
    fi
  done
}

# Fails unless the program is still held (no frame presented since hold).
still_held() {
  sleep 0.3
  [[ $(frames) -eq $held_at ]] || fail "$1: a frame was presented while held"
}

# Fails unless the window's picture, cropped to GEOMETRY, comes to show the
# program's own screenshot PNG exactly within 20 seconds (a window just
# resized is drawn anew once the program hears of it): one sample at the
# middle of each shown pixel.
shows_picture() {
  local geometry=$1 shot=$2 what=$3 size differ deadline=$((SECONDS + 20))
  size=$(identify -format %wx%h "$shot")
  while :; do
    capture "$work/capture.png"
    convert "$work/capture.png" -crop "$geometry" +repage -sample "${size}!" "$work/sampled.png"
    differ=$(compare -metric AE "$work/sampled.png" "$shot" null: 2>&1 || true)
    [[ "$differ" == 0 ]] && return 0
    ((SECONDS < deadline)) || fail "$what: $differ pixels differ from the screenshot"
    sleep 0.1
  done
}

# wait_title TITLE WHAT: waits up to 20 seconds for the window's title.
wait_title() {
  for _ in $(seq 200); do
    [[ $(xdotool getwindowname "$window" 2>/dev/null) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: title '$(xdotool getwindowname "$window")', expected '$1'"
}

# Fails unless the window's picture is black in GEOMETRY.
is_black() {
  local level
  level=$(convert "$work/capture.png" -crop "$1" +repage -format '%[fx:maxima]' info:)
  [[ "$level" == 0 ]] || fail "$2: not black ($level)"
}

# shots_said: how many screenshots the program said it wrote.
shots_said() { grep -c "screenshot written to" "$work/stderr" || true; }

# Takes a screenshot of the picture as drawn (Shift+F12: the exact frame at
# 320 x 200, or the enhanced picture); sets shot to its file once the
# program said it was written (up to 20 seconds).
screenshot() { shot_with shift+F12; }

# The same with the key KEY (F12: the picture at the shape shown).
shot_with() {
  local before
  before=$(shots_said)
  xdotool key "$1"
  for _ in $(seq 200); do
    (($(shots_said) > before)) && break
    sleep 0.1
  done
  (($(shots_said) > before)) || fail "$1 wrote no screenshot"
  shot=$(grep "screenshot written to" "$work/stderr" | tail -1 | sed 's/.*screenshot written to //')
}
