# The terminal as a user meets it before the picture: one that cannot place
# its cursor is refused with one line, and --colours forces the colours
# whatever COLORTERM says.
source "$(dirname "$0")/lib.sh"
# No display: the window cannot open, whatever SDL would fall back to.
# Options of env go first, then what is set.
run_in() { echo "env -u DISPLAY -u WAYLAND_DISPLAY $1 SDL_VIDEODRIVER=x11 $flyover $2"; }

source "$(dirname "$0")/tmux.bash"
command -v tic >/dev/null || { fail "tic is not installed (ncurses-bin)"; finish; }
ended() { [[ -s $work/$socket.code ]]; }

# terminal NAME COMMAND: runs COMMAND in a new 80 x 24 terminal, its
# standard error going to NAME.err and its exit code to NAME.code.
terminal() {
  [[ -n $socket ]] && tmx kill-server 2>/dev/null
  socket=$1
  tmx new-session -d -s fly -x 80 -y 24 "$2 2>$work/$1.err; echo \$? >$work/$1.code; sleep 600"
}

# A terminfo entry without cursor addressing.
printf 'nocup|a terminal that cannot place its cursor,\n\tcols#80, lines#24, bel=^G, cr=\\r,\n' >"$work/nocup.src"
tic -o "$work/terminfo" "$work/nocup.src" || fail "tic cannot compile the entry without cup"

# refused NAME ENV ARGS CODE ERROR: the run is refused before it writes
# anything on the terminal.
refused() {
  local name=$1 environment=$2 arguments=$3 error=$4
  terminal "$name" "$(run_in "$environment" "$arguments")"
  within 100 ended || { fail "$name: the run did not end within 10 seconds"; return; }
  expect_code "$name" 3
  expect_err "$name" "$error"
  [[ $(pane '#{alternate_on} #{cursor_flag}') == "0 1" ]] || fail "$name: the terminal was taken over"
  [[ -z $(tmx capture-pane -p -e -t fly | tr -d ' \n') ]] ||
    fail "$name: the terminal shows '$(tmx capture-pane -p -e -t fly | od -c | head -3)'"
}
hint="; to fly headless, give --headless with --frames N or --script FILE (see --help)"
refused dumb TERM=dumb --terminal \
  "flyover: the terminal 'dumb' cannot place its cursor (try --headless, see --help)"
refused unset "-u TERM" --terminal \
  "flyover: TERM is not set, so nothing says the terminal can place its cursor (try --headless, see --help)"
refused nocup "TERMINFO=$work/terminfo TERM=nocup" --terminal \
  "flyover: the terminal 'nocup' cannot place its cursor (try --headless, see --help)"
refused automatic-dumb TERM=dumb "" \
  "flyover: no display for the window, and the terminal 'dumb' cannot place its cursor$hint"

# coloured NAME ENV ARGS LAYER: the picture's colours are set as LAYER says
# (";5;" for xterm-256 colours, ";2;" for 24-bit colour) and never otherwise.
coloured() {
  local name=$1 environment=$2 arguments=$3 layer=$4 other=";2;"
  [[ $layer == ";2;" ]] && other=";5;"
  terminal "$name" "$(run_in "$environment" "$arguments")"
  within 100 picture_up || { fail "$name: no picture after 10 seconds"; return; }
  tmx capture-pane -p -e -t fly >"$work/$name.screen"
  grep -q "\[38$layer\|;38$layer\|\[48$layer\|;48$layer" "$work/$name.screen" ||
    fail "$name: no colours set with $layer"
  grep -q "[[;][34]8$other" "$work/$name.screen" && fail "$name: colours set with $other"
  tmx send-keys -t fly Escape
  within 100 ended || fail "$name: Esc did not end the run"
  expect_code "$name" 0
}
coloured forced-256 COLORTERM=truecolor "--colours 256" ";5;"
coloured forced-24bit "-u COLORTERM" "--terminal --colours=24bit" ";2;"
coloured from-colorterm COLORTERM=24bit "--terminal" ";2;"
coloured without-colorterm "-u COLORTERM" "--terminal" ";5;"

finish
