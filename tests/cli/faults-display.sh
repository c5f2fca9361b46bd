# No display to open: exit 3, one line on standard error, nothing on standard
# output, and no fallback to a driver that shows nothing. Asked for the
# window, the window's reason is given; left to choose, with no terminal
# either, the way to fly headless.
source "$(dirname "$0")/faults.bash"

no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$flyover" "$@" \
  >"$work/out" 2>"$work/err" </dev/null; code=$?; }
# The same with DISPLAY as it is given.
no_display_but_x() { env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$flyover" "$@" \
  >"$work/out" 2>"$work/err" </dev/null; code=$?; }

# Asked for the window: what was tried, in the program's words. Each case:
# the X display named (none: not set), and the line's middle. A build
# without the window has one line for both.
no_display --window --frames 1
without_window=
grep -q 'built without SDL2' "$work/err" && without_window=yes
while IFS='|' read -r display said; do
  rest=", and no console display was free"
  [[ -n $without_window ]] && said="this build has none (it was built without SDL2)" && rest=""
  if [[ -n $display ]]; then
    DISPLAY=$display no_display_but_x --window --frames 1
  else
    no_display --window --frames 1
  fi
  check "no display, --window, DISPLAY '$display'" 3 "" \
    "flyover: no display for the window: $said$rest (try --headless, see --help)\n"
done <<'CASES'
|$DISPLAY is not set
:4711|the X display $DISPLAY (':4711') cannot be opened
CASES

no_display --frames 1
check "no display and no terminal" 3 "" "flyover: no display for the window, and standard input \
and output are not a terminal; to fly headless, give --headless with --frames N or --script FILE \
(see --help)\n"

finish
