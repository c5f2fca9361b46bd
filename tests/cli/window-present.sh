#!/usr/bin/env bash
# The window's presentation under a virtual X server: Ctrl+F9 shows the
# frame timing in the title bar (with the enhanced picture's drawing time,
# with smooth motion too) and takes it away again, the title names the
# road and whether presenting waits for the refresh (--vsync, the default,
# against --no-vsync; a virtual X server offers none), and SDL's renderer,
# when the environment names it, shows the same picture as the road the
# window takes by itself; with vsync or without, every tick is traced.
source "$(dirname "$0")/../window/xvfb.sh"

title() { xdotool getwindowname "$window"; }

# Waits up to five seconds for the title to match the pattern.
wait_title_like() {
  for _ in $(seq 100); do
    [[ $(title) =~ $1 ]] && return 0
    sleep 0.05
  done
  fail "$2: the title is '$(title)'"
}

plain='^flyover - click to steer with the mouse$'
timing() {
  echo "^flyover - click to steer with the mouse - [0-9.]+ ticks/s, [0-9.]+ frames/s, render [0-9.]+ ms, present [0-9.]+ ms \\($1\\)$"
}

start_xvfb 1280x1024
mkdir "$work/shots"

# Default: vsync asked for, none offered; the software GL driver is passed
# by for the window's own surface.
start_flyover --screenshot-dir "$work/shots"
wait_title_like "$plain" "before Ctrl+F9"
xdotool key ctrl+F9
wait_title_like "$(timing 'window surface, no vsync offered')" "Ctrl+F9"
# The key is the window's: the program is still flying.
frames_before=$(frames)
settle
(($(frames) > frames_before)) || fail "the flight stopped"
xdotool key ctrl+F9
wait_title_like "$plain" "Ctrl+F9 again"
xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc: exit code $status"

start_flyover --no-vsync
xdotool key ctrl+F9
wait_title_like "$(timing 'window surface, vsync off')" "--no-vsync"
xdotool key Escape
wait_exit

# The enhanced picture's own drawing time is shown, also with smooth motion,
# whose schedule paces the ticks instead of the pacer.
for smooth in "" --smooth; do
  start_flyover --enhanced $smooth
  xdotool key ctrl+F9
  wait_title_like "[1-9][0-9.]* ticks/s, [1-9][0-9.]* frames/s, render [0-9.]+ ms, enhanced [0-9.]+ ms, present [0-9.]+ ms" \
    "--enhanced $smooth"
  xdotool key Escape
  wait_exit
done

# SDL's GL renderer named in the environment: its road, and the picture as
# the program's own screenshot has it.
SDL_RENDER_DRIVER=opengl start_flyover --screenshot-dir "$work/shots"
xdotool key ctrl+F9
wait_title_like "$(timing 'opengl, (vsync|no vsync offered)')" "SDL_RENDER_DRIVER=opengl"
# The view is over the picture too: taken away again before the picture is
# compared.
xdotool key ctrl+F9
wait_title_like "$plain" "SDL_RENDER_DRIVER=opengl, Ctrl+F9 again"
hold
screenshot "$work/shots"
shows_picture 960x720+0+0 "$shot" "opengl, 960 x 720"
xdotool windowsize "$window" 1200 720
sleep 0.5
shows_picture 960x720+120+0 "$shot" "opengl, 1200 x 720"
is_black 120x720+0+0 "opengl, left bar"
kill -TERM "$flyover_pid"
wait_exit
[[ $status == 255 ]] || fail "SIGTERM: exit code $status"

# The ticks are the flight's whatever the display does: with vsync (which
# the GL driver here emulates at 60 Hz, so that some ticks are not drawn)
# and without, every tick is traced, as headless.
"$flyover" --headless --frames 140 --trace "$work/headless.trace" >/dev/null 2>&1
for vsync in --vsync --no-vsync; do
  SDL_RENDER_DRIVER=opengl "$flyover" --frames 140 --trace "$work/window.trace" $vsync \
    >/dev/null 2>"$work/stderr" || fail "$vsync: exit code $?"
  cmp -s "$work/headless.trace" "$work/window.trace" || fail "$vsync: the trace is not the headless one"
done
echo "window present: ok"
