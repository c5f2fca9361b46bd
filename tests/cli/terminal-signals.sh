# Every signal that ends the run gives the terminal back: main screen,
# cursor shown, mouse reporting off, colours reset, line mode; the
# interrupts end with 255, any other signal takes its own course after it.
source "$(dirname "$0")/lib.sh"
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11)

source "$(dirname "$0")/tmux.bash"
exit_shown() { tmx capture-pane -p -t fly | grep -q 'exit [0-9]'; }

# signalled NAME SIGNAL CODE ARGS...: flies in a new 80 x 24 terminal with
# ARGS, sends SIGNAL to the program once its picture is up, and checks that
# the run ended with CODE and left the terminal as it found it.
signalled() {
  local name=$1 signal=$2 code=$3
  shift 3
  [[ -n $socket ]] && tmx kill-server 2>/dev/null
  socket=$name
  # The shell stays after the program, so that what the program left set
  # shows on what the shell writes next.
  tmx new-session -d -s fly -x 80 -y 24 \
    "ulimit -c 0; ${nodisplay[*]} $flyover --terminal $*; echo \"exit \$?\"; sleep 600"
  if ! within 100 picture_up; then
    fail "$name: no picture after 10 seconds"
    return
  fi
  # The program is the child of the pane's shell, whatever its name.
  local program
  program=$(pgrep -P "$(pane '#{pane_pid}')")
  [[ -n $program ]] || { fail "$name: the program is not running"; return; }
  kill -s "$signal" "$program"
  if ! within 100 exit_shown; then
    fail "$name: the program did not end within 10 seconds of SIG$signal"
    return
  fi
  local modes
  modes=$(pane '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{keypad_cursor_flag}')
  [[ $modes == "0 1 0 0 0" ]] ||
    fail "$name: alternate screen, cursor shown, mouse reports, SGR mouse, keypad: $modes, expected 0 1 0 0 0"
  # The dots, then what the shell wrote: its report of a signal and the
  # exit code, with no colours (the dots may end their line or not).
  local text
  text=$(tmx capture-pane -p -J -t fly | sed -e 's/bash: line [0-9]*: .*//' -e 's/ *$//' | tr -d '\n')
  [[ $text == "............exit $code" ]] || fail "$name: the screen shows '$text', expected the dots and exit $code"
  tmx capture-pane -p -e -t fly | grep -q $'\e\\[' &&
    fail "$name: colours left set: $(tmx capture-pane -p -e -t fly | grep -a $'\e' | od -c | head -3)"
  # Line mode: the terminal's modes as the shell had them.
  local tty settings
  tty=$(pane '#{pane_tty}')
  settings=$(stty -a -F "$tty" 2>&1)
  local missing=()
  for flag in icanon echo isig icrnl ixon; do
    grep -qE "(^|[ ;])$flag([ ;]|$)" <<<"$settings" || missing+=("$flag")
  done
  ((${#missing[@]} == 0)) || fail "$name: not in line mode again, ${missing[*]} unset on $tty"
}

# The interrupts: SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run with 255.
for signal in INT TERM HUP QUIT; do
  signalled "no-mouse-$signal" "$signal" 255 --no-mouse
done
# With mouse reports on, they are turned off again.
signalled "mouse-HUP" HUP 255
# Other signals take their own course (128 + their number in the shell)
# once the terminal is given back: a crash and signals nobody handles.
for signal in ABRT ILL USR1 ALRM; do
  signalled "no-mouse-$signal" "$signal" $((128 + $(kill -l "$signal"))) --no-mouse
done
signalled "mouse-USR2" USR2 $((128 + $(kill -l USR2)))

# A hang-up that shows as the terminal closing (poll's POLLHUP) before any
# SIGHUP, here with SIGHUP ignored as nohup starts the program: 255 alike.
hung_up=$(env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color python3 - "$flyover" <<'EOF'
import os, pty, select, signal, sys, time
pid, fd = pty.fork()
if pid == 0:
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    os.execv(sys.argv[1], [sys.argv[1], "--terminal", "--no-mouse"])
seen, deadline = b"", time.time() + 10
while b"\x1b[?1049h" not in seen and time.time() < deadline:
    if select.select([fd], [], [], 0.1)[0]:
        seen += os.read(fd, 65536)
os.close(fd)
for _ in range(2000):
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        print(os.waitstatus_to_exitcode(status))
        break
    time.sleep(0.01)
else:
    os.kill(pid, signal.SIGKILL)
    print("still running")
EOF
)
[[ $hung_up == 255 ]] || fail "the terminal closed under the program: exit code $hung_up, expected 255"

finish
