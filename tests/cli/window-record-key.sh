#!/usr/bin/env bash
# Ctrl+F12 starts a recording of what the window shows beside the
# screenshots, named as they are, and stops it again: a film where the film
# encoders are built, a GIF where they are not (hidden here), closed at the
# end of the run when it is still going. The program never sees the key:
# the trace is the flight's. A folder that cannot take the file is said
# at once, and the run then ends with exit code 4.
source "$(dirname "$0")/../window/xvfb.sh"
gif_frames=${GIF_FRAMES:?the gif_frames tool}
# Built without films there is no hide_encoder, and every recording is a GIF.
hide=${HIDE_ENCODER:-}

start_xvfb 1024x768

# wait_said TEXT: until standard error has a line with TEXT (20 seconds).
wait_said() {
  local deadline=$((SECONDS + 20))
  until grep -q "$1" "$work/stderr"; do
    ((SECONDS < deadline)) || fail "nothing said with '$1'"
    kill -0 "$flyover_pid" 2>/dev/null || fail "flyover ended before saying '$1'"
    sleep 0.05
  done
}

# pictures FILE: how many pictures the recording has, as its decoder reads them.
pictures() {
  case $1 in
    *.gif) "$gif_frames" "$1" ;;
    *) ffprobe -v error -count_frames -select_streams v:0 -of csv=p=0 \
      -show_entries stream=nb_read_frames "$1" ;;
  esac
}

# Each case: the recording's extension, whether the film encoders are hidden,
# and how the recording ends (the key again, or Esc ending the run).
if [[ -n $hide ]]; then
  cases=$'mp4 shown key\ngif hidden Esc'
else
  cases='gif unbuilt key'
fi
while read -r extension hidden ending; do
  rm -rf "$work/shots" && mkdir "$work/shots"
  # The encoder is hidden from the program alone, through a wrapper: the
  # tools the test runs beside it keep their own libraries.
  real_flyover=$flyover
  if [[ $hidden == hidden ]]; then
    printf '#!/bin/sh\nLD_PRELOAD=%q FLYOVER_HIDDEN_ENCODER=libx264 ASAN_OPTIONS=%q exec %q "$@"\n' \
      "$hide" "${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$real_flyover" >"$work/hidden-flyover"
    chmod +x "$work/hidden-flyover"
    flyover=$work/hidden-flyover
  fi
  start_flyover --screenshot-dir "$work/shots"
  flyover=$real_flyover
  before=$(frames)
  xdotool key ctrl+F12
  wait_said "recording to $work/shots/flyover-.*\\.$extension"
  began=$(frames)
  settle 20
  stopping=$(frames)
  if [[ $ending == key ]]; then
    xdotool key ctrl+F12
    wait_said "recording written to"
    after=$(frames)
    xdotool key Escape
    wait_exit
  else
    xdotool key Escape
    wait_exit
    after=$(frames)
  fi
  [[ $status == 0 ]] || fail ".$extension, stopped by $ending: exit code $status"
  files=("$work/shots"/flyover-[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9].$extension)
  [[ ${#files[@]} == 1 && -f ${files[0]} ]] || fail ".$extension: the folder has $(ls "$work/shots")"
  grep -q "recording written to ${files[0]}" "$work/stderr" || fail ".$extension: where it went is not said"
  count=$(pictures "${files[0]}") || fail ".$extension: the recording does not play: $count"
  # Every frame a GIF, at most one a tick a film: from the frames shown
  # while it certainly recorded to those shown from the key to its end.
  least=$((stopping - began))
  [[ $extension == gif ]] || least=1
  ((count >= least && count <= after - before)) ||
    fail ".$extension: $count pictures, not $least to $((after - before))"
  "$flyover" --headless --frames "$(frames)" --trace "$work/headless.trace" >/dev/null
  cmp -s "$work/headless.trace" "$work/trace" || fail ".$extension: the trace is not the headless flight's"
  echo "ok   .$extension stopped by $ending: $count pictures of $((after - before)) frames"
done <<<"$cases"

# A folder gone since the start: said at once, the run goes on, and ends with 4.
mkdir "$work/missing"
start_flyover --screenshot-dir "$work/missing"
rmdir "$work/missing"
xdotool key ctrl+F12
wait_said "recording not started: $work/missing: No such file or directory"
settle
xdotool key Escape
wait_exit
[[ $status == 4 && ! -e "$work/missing" ]] || fail "a missing folder: exit code $status"
echo "ok   a missing folder: said, exit code 4"
