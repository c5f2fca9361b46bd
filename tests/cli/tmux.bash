# Sourced after lib.sh by the tests that fly in a terminal of their own: a
# private tmux server (one socket per run, killed at the end), its pane
# "fly", and waiting on a condition.
command -v tmux >/dev/null || { fail "tmux is not installed (scripts/setup.sh test)"; finish; }

socket=
tmx() { tmux -S "$work/$socket.tmux" -f /dev/null "$@"; }
trap '[[ -n $socket ]] && tmx kill-server 2>/dev/null; rm -rf "$work"' EXIT
pane() { tmx display-message -p -t fly "$1" 2>/dev/null; }

# within TENTHS CONDITION...: whether CONDITION holds within TENTHS tenths
# of a second.
within() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# The picture is up: the alternate screen, and half blocks on it.
picture_up() { [[ $(pane '#{alternate_on}') == 1 ]] && tmx capture-pane -p -t fly | grep -q $'\xe2\x96'; }
