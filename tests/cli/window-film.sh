#!/usr/bin/env bash
# Films of what the window shows: the exact picture enlarged to 1600x1200
# at the rate of the ticks, the enhanced picture at the window's size, and
# with --smooth every picture shown at the display's refreshes; a signal
# mid-flight closes the film so that it plays.
source "$(dirname "$0")/../window/xvfb.sh"

start_xvfb 1024x768

# probe FILM: "width height rate pictures", as ffprobe decodes it.
probe() {
  ffprobe -v error -count_frames -select_streams v:0 -of csv=p=0 \
    -show_entries stream=width,height,r_frame_rate,nb_read_frames "$1" | tr , ' '
}

# Each case: the film's size and rate, the most pictures it may have, and
# the options. The window shows at most one picture a tick, or with
# --smooth one a refresh, each at the time it was shown (one late for its
# place leaves a gap): between one picture and that many.
while read -r size rate most options; do
  rm -f "$work/f.mp4" "$work/trace"
  read -ra args <<<"$options"
  "$flyover" --window --autopilot --frames 40 --fps 20 "${args[@]}" --record "$work/f.mp4" \
    --trace "$work/trace" >/dev/null 2>"$work/stderr" </dev/null || fail "$options: exit code $?"
  read -r width height frame_rate pictures <<<"$(probe "$work/f.mp4")"
  # A busy machine may leave out pictures, so the rate ffprobe infers from
  # the timestamps may be a whole fraction of the film's; every picture
  # still sits on the film's grid of 1/rate seconds.
  inferred=${frame_rate%/1}
  off_grid=$(ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 \
    "$work/f.mp4" | awk -v rate="$rate" '{ t = $1 * rate; if (t - int(t + 0.5) > 0.01 || int(t + 0.5) - t > 0.01) n++ } END { print n + 0 }')
  [[ "$width"x"$height" == "$size" && $frame_rate == */1 && $inferred -ge 1 &&
    $((rate % inferred)) -eq 0 && $off_grid -eq 0 && $pictures -ge 1 && $pictures -le $most ]] ||
    fail "$options: ffprobe reads $width x $height at $frame_rate, $pictures pictures," \
      "$off_grid off the grid of 1/$rate s"
  echo "ok   ${options:-the exact picture}: $pictures pictures, $size at $rate a second"
done <<'CASES'
1600x1200 20 40
960x720 20 40 --enhanced
960x720 60 120 --enhanced --smooth
CASES

start_flyover --record "$work/s.mkv" --enhanced=640x480
kill -s TERM "$flyover_pid"
wait_exit
pictures=$(probe "$work/s.mkv" | cut -d' ' -f4)
[[ $status == 255 && $pictures -ge 1 && ! -s "$work/stderr" ]] ||
  fail "SIGTERM mid-flight: exit code $status, ffprobe reads '$pictures' pictures"
echo "ok   SIGTERM mid-flight: $pictures pictures"
