# No display to open: exit 3, one line on standard error, nothing on standard
# output, and no fallback to a driver that shows nothing. Asked for the
# window, the window's reason is given; left to choose, with no terminal
# either, the way to fly headless.
source "$(dirname "$0")/faults.bash"

no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$flyover" "$@" \
  >"$work/out" 2>"$work/err" </dev/null; code=$?; }

no_display --window --frames 1
line=$(head -n 1 "$work/err")
[[ "$line" == "flyover: no display for the window: "*" (try --headless, see --help)" ]] ||
  line="(no such line)"
check "no display, --window" 3 "" "$line\n"

no_display --frames 1
check "no display and no terminal" 3 "" "flyover: no display for the window, and standard input \
and output are not a terminal; to fly headless, give --headless with --frames N or --script FILE \
(see --help)\n"

finish
