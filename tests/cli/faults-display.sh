# The window backend with no display to open: exit 3, one line on standard
# error, nothing on standard output, and no fallback to a driver that shows
# nothing.
source "$(dirname "$0")/faults.bash"

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$flyover" --frames 1 >"$work/out" \
  2>"$work/err"
code=$?
line=$(head -n 1 "$work/err")
[[ "$line" == "flyover: no display for the window: "*" (try --headless, see --help)" ]] ||
  line="(no such line)"
check "no display" 3 "" "$line\n"

finish
