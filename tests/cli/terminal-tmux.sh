# The terminal backend as a user meets it, in tmux: the choice of backend,
# the picture at two terminal sizes, the keys, the way out with Esc (and
# the line that says so at first), and the terminal given back as it was,
# also after an interrupt or a crash.
source "$(dirname "$0")/lib.sh"
screen=$(dirname "$0")/terminal_screen.py
# The terminal's screen after each frame, drawn by the program's own picture
# code (built with the tests beside the program).
terminal_frames=${TERMINAL_FRAMES:-$(dirname "$flyover")/flyover_terminal_frames}
# No display: the window cannot open, whatever SDL would fall back to.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM SDL_VIDEODRIVER=x11)

command -v tmux >/dev/null || { fail "tmux is not installed (scripts/setup.sh test)"; finish; }
[[ -x $terminal_frames ]] || { fail "no $terminal_frames (build the tests)"; finish; }

# Without a display or a terminal the run command says how to fly headless.
"${nodisplay[@]}" "$flyover" </dev/null >"$work/none.out" 2>"$work/none.err"
echo $? >"$work/none.code"
expect_code none 3
expect_out none ""
expect_err none "flyover: no display for the window, and standard input and output are not a terminal; to fly headless, give --headless with --frames N or --script FILE (see --help)"
run forced --terminal
expect_code forced 3
expect_err forced "flyover: standard input and output are not a terminal (try --headless, see --help)"

# Each run has a tmux server of its own.
socket=
tmx() { tmux -S "$work/$socket.tmux" -f /dev/null "$@"; }
trap '[[ -n $socket ]] && tmx kill-server 2>/dev/null; rm -rf "$work"' EXIT

pane() { tmx display-message -p -t fly "$1" 2>/dev/null; }
capture() { tmx capture-pane -p -e -N -t fly >"$work/$1.screen"; }

# terminal NAME COLUMNS ROWS COMMAND: runs COMMAND in a new terminal of
# that size, its exit code then going to NAME.code; the terminal stays.
terminal() {
  [[ -n $socket ]] && tmx kill-server 2>/dev/null
  socket=$1
  tmx new-session -d -s fly -x "$2" -y "$3" "$4; echo \$? >$work/$1.code; sleep 600"
}

# exited NAME: waits up to 20 seconds for the run to end.
exited() {
  for _ in $(seq 200); do
    [[ -s $work/$1.code ]] && return
    sleep 0.1
  done
}

# start NAME COLUMNS ROWS ENV... -- ARGS...: runs flyover in a new terminal
# of that size and waits for its picture.
start() {
  local name=$1 columns=$2 rows=$3
  shift 3
  local environment=()
  while [[ $1 != -- ]]; do environment+=("$1"); shift; done
  shift
  started=$(date +%s%N)
  terminal "$name" "$columns" "$rows" "${nodisplay[*]} ${environment[*]} $flyover $*"
  for _ in $(seq 300); do
    [[ $(pane '#{alternate_on}') == 1 ]] && capture "$name" && grep -q $'\xe2\x96' "$work/$name.screen" &&
      return 0
    sleep 0.1
  done
  fail "$name: no picture after 30 seconds"
  return 1
}

# eventually COMMAND...: whether COMMAND succeeds within 20 seconds.
eventually() {
  local deadline=$((SECONDS + 20))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# shows_frame NAME COLUMNS ROWS DEPTH [--no-mouse]: whether the screen comes
# to equal, cell for cell, within a minute, the picture of some frame of the
# flight without input, at 20 frames a second at most since the start (the
# runs it looks at are paced so), "Esc leaves" and all over the first three
# seconds of its ticks; sets frame to it. A capture may find a
# frame half written, the more often the busier the machine, so captures
# are taken again and again: the frames are drawn a second ahead, so
# that most captures are checked at once.
shows_frame() {
  local name=$1 columns=$2 rows=$3 depth=$4
  shift 4
  local deadline=$((SECONDS + 60)) last drawn=0
  while :; do
    capture "$name"
    last=$((($(date +%s%N) - started) * 20 / 1000000000 + 2))
    if ((last > drawn)); then
      drawn=$((last + 20))
      "$terminal_frames" "$columns" "$rows" "$depth" 1 "$drawn" --fps 20 "$@" >"$work/$name.frames"
    fi
    frame=$(python3 "$screen" frame "$work/$name.screen" "$work/$name.frames" "$last" \
      2>"$work/$name.differ") && return 0
    # Caught while a frame was written, or before the change of size was
    # seen: the next capture shows a whole frame.
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  cat "$work/$name.differ" >&2
  return 1
}

# keys KEY COUNT: COUNT presses, a few at a time, as a typist would send them
# (the keyboard buffer holds 15).
keys() {
  local key=$1 count=$2
  while ((count > 0)); do
    local batch=$((count < 8 ? count : 8)) sent=()
    for _ in $(seq "$batch"); do sent+=("$key"); done
    tmx send-keys -t fly "${sent[@]}"
    count=$((count - batch))
    sleep 0.05
  done
}

# ended NAME CODE: the program ended with CODE and gave the terminal back:
# the main screen, the cursor shown, the dots and nothing else, no colours.
ended() {
  local name=$1 code=$2
  exited "$name"
  expect_code "$name" "$code"
  [[ $(pane '#{alternate_on} #{cursor_flag}') == "0 1" ]] ||
    fail "$name: terminal not given back (alternate screen, cursor shown: $(pane '#{alternate_on} #{cursor_flag}'))"
  capture "$name-after"
  python3 "$screen" text "$work/$name-after.screen" || fail "$name: colours left on the screen"
  local text
  # The shell that ran the program may report a crash; the program itself
  # leaves nothing after its dots.
  text=$(tmx capture-pane -p -J -t fly | sed -e 's/[^.]*Segmentation fault.*//' -e 's/ *$//' | grep -v '^$')
  [[ $text == "............" ]] || fail "$name: the screen after the run shows '$text'"
}

# unchanging NAME: whether two captures a quarter second apart are alike.
unchanging() {
  capture "$1-a"
  sleep 0.25
  capture "$1-b"
  cmp -s "$work/$1-a.screen" "$work/$1-b.screen"
}

# standing NAME: whether the camera stands still (only the ball moves).
standing() {
  capture "$1-a"
  sleep 0.25
  capture "$1-b"
  python3 "$screen" still "$work/$1-a.screen" "$work/$1-b.screen" 2>/dev/null
}

# The pointer moved by one cell: SGR motion reports, as the terminal sends
# them with mouse reporting on.
pointer_moved() { tmx send-keys -t fly -l $'\e[<35;20;10M\e[<35;21;10M'; }

# narrowed NAME: "<" sent until the picture stands still; each one narrows
# the refreshed window until there is none, and keys that found the
# keyboard buffer full are lost, so more are sent while it still moves.
narrowed() {
  local sent
  for sent in $(seq 8 8 480); do
    keys '<' 8
    ((sent >= 160)) && unchanging "$1" && return 0
  done
  return 1
}

# flight NAME COLUMNS ROWS DEPTH ENV... -- ARGS...: a whole flight with the
# keys.
flight() {
  local name=$1 columns=$2 rows=$3 depth=$4
  shift 4
  start "$name" "$columns" "$rows" "$@" || return
  # No key yet: the flight so far is the flight without input, with the
  # way out over its first three seconds of ticks, which then goes.
  shows_frame "$name" "$columns" "$rows" "$depth" || fail "$name: picture"
  eventually note_gone "$name-note" || fail "$name: 'Esc leaves' stays"
  keys Right 2
  keys Up 3
  keys '!' 1
  # "<" narrows the refreshed window to nothing: the picture stands still;
  # ">" widens it again and the flight shows once more, laid out as before.
  narrowed "$name-narrowed" || fail "$name: the picture still changes with the window closed"
  keys '>' 160
  eventually negate unchanging "$name-widened" ||
    fail "$name: the picture stands still with the window open again"
  python3 "$screen" layout "$work/$name-widened-b.screen" "$work/$name.frames" || fail "$name: layout"
  # Mouse motion stops the flight: the camera stands still until the up
  # arrow gives it speed again.
  pointer_moved
  eventually standing "$name-pointer" || fail "$name: the flight goes on after the mouse moved"
  keys Up 1
  eventually negate standing "$name-flying" || fail "$name: the flight does not go on after the up arrow"
  tmx send-keys -t fly Escape
  ended "$name" 0
}
negate() { ! "$@"; }
note_gone() { capture "$1" && ! grep -q 'Esc leaves' "$work/$1.screen"; }

# The way out, written over the picture's bottom left for the first three
# seconds of ticks (Ctrl-C reaches the program as a key): the first frame,
# which is always drawn whole, carries it, as a stream from a terminal of
# 80 x 24 shows (the picture's 64 columns start at column 9).
python3 - "$work/first.stream" "${nodisplay[@]}" TERM=xterm-256color "$flyover" --terminal \
  --frames 1 --fps 20 <<'PTY'
import fcntl, os, pty, struct, sys, termios
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    os.execvp(sys.argv[2], sys.argv[2:])
stream = b""
while True:
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    stream += chunk
os.waitpid(pid, 0)
open(sys.argv[1], "wb").write(stream)
PTY
grep -aqP '\e\[24;9H(\e\[[0-9;]*m)? Esc leaves ' "$work/first.stream" ||
  fail "the first frame does not say 'Esc leaves' at the picture's bottom left"

flight forced-truecolour 80 24 24bit COLORTERM=truecolor -- --terminal --fps 20
flight automatic-xterm 150 45 256 -- --fps 20

# Without the mouse, motion reports change nothing: the flight stays the
# flight without input. A change of size clears the screen and draws the
# whole picture at the new size, caption and all.
if start no-mouse 80 24 -- --terminal --no-mouse --fps 20; then
  shows_frame no-mouse 80 24 256 --no-mouse || fail "no-mouse: picture"
  pointer_moved
  before=$frame
  tmx resize-window -t fly -x 100 -y 40
  shows_frame resized 100 40 256 --no-mouse || fail "no-mouse: picture after moving and resizing"
  ((frame > before)) || fail "no-mouse: frame $frame after the resize, $before before it"
  tmx send-keys -t fly Escape
  ended no-mouse 0
fi

# A failure of start-up shows as in the other backends, on a terminal that
# was never taken over.
terminal memory 80 24 "$flyover --terminal --memory 131072"
exited memory
expect_code memory 203
[[ $(tmx capture-pane -p -t fly | sed -e 's/ *$//' | grep -v '^$') == \
  "............Runtime error 203 at 0001:0005." ]] || fail "memory: the screen shows '$(tmx capture-pane -p -t fly)'"

# Stopped and continued from an interactive shell, as Ctrl+Z is used
# there (the program reads Ctrl+Z as a key, so the stop comes by kill):
# SIGTSTP gives the terminal back while stopped (main screen, cursor shown,
# mouse reports off; the shell's line editor then owns its modes), SIGSTOP
# cannot be caught; either way `fg`
# has the program take the terminal again and draw all of it anew, over the
# shell's lines. The picture stands still ("<" closes the refreshed
# window), so only a whole redraw brings it back as it was.
stopped() { [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == T ]]; }
modes() { pane '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}'; }
picture_shown() { [[ $(pane '#{alternate_on}') == 1 ]] && capture "$1" && grep -q $'\xe2\x96' "$work/$1.screen"; }
for signal in TSTP STOP; do
  name=stop-$signal
  terminal "$name" 80 24 "exec ${nodisplay[*]} PS1='$ ' bash --norc --noprofile -i"
  tmx send-keys -t fly "$flyover --terminal --fps 20" Enter
  eventually picture_shown "$name" || { fail "$name: no picture"; continue; }
  # The way out gone, the still picture is all there is to draw anew.
  eventually note_gone "$name-note" || { fail "$name: 'Esc leaves' stays"; continue; }
  narrowed "$name-still" || { fail "$name: the picture does not stand still"; continue; }
  capture "$name-before"
  program=$(ps -o pid= --ppid "$(pane '#{pane_pid}')" | tr -d ' ')
  kill -s "$signal" "$program"
  eventually stopped "$program" || fail "$name: not stopped"
  want="1 0 1 1"
  [[ $signal == TSTP ]] && want="0 1 0 0"
  modes_are() { [[ $(modes) == "$1" ]]; }
  eventually modes_are "$want" ||
    fail "$name: while stopped alternate screen, cursor, mouse, SGR mouse: $(modes), expected $want"
  tmx send-keys -t fly fg Enter
  redrawn() {
    capture "$name-after" &&
      python3 "$screen" same "$work/$name-before.screen" "$work/$name-after.screen" 2>/dev/null
  }
  eventually redrawn || fail "$name: the picture is not drawn anew after fg (modes $(modes))"
  tmx send-keys -t fly Escape
  # The exit code of the job that fg waited for.
  gone() { ! kill -0 "$program" 2>/dev/null; }
  eventually gone || fail "$name: still running after Esc"
  tmx send-keys -t fly "echo \$? >$work/$name.code" Enter
  exited "$name"
  expect_code "$name" 0
  [[ $(modes) == "0 1 0 0" ]] || fail "$name: terminal not given back after Esc: $(modes)"
done

# An interrupt from outside, and a crash: the terminal is given back first.
for signal in INT SEGV; do
  start "signal-$signal" 80 24 -- --terminal || continue
  # The shell of the pane has one child while the program runs: the program.
  kill -"$signal" $(ps -o pid= --ppid "$(pane '#{pane_pid}')")
  code=255
  [[ $signal == SEGV ]] && code=139
  ended "signal-$signal" "$code"
done

finish
