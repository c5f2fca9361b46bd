#!/usr/bin/env bash
# Films of a flight, as a real player's decoder reads them back: ffprobe
# finds the picture count, rate, size and duration the flight implies, and
# a picture decoded at a tick's time is that tick's PNG screenshot: bit for
# bit from the lossless .mkv, and from the .mp4 at a PSNR of 40 dB or more
# against the screenshot in the film's own pixels (4:2:0, as FFmpeg
# measures its encoders).
source "$(dirname "$0")/lib.sh"

cat >"$work/flight" <<'SCRIPT'
frames 4
key left left up up
frames 6
mouse 40 -10
frames 6
SCRIPT
ticks=16

# probe FILM: "pictures width height rate duration", as ffprobe decodes it.
probe() {
  ffprobe -v error -count_frames -select_streams v:0 -of csv=p=0 \
    -show_entries stream=nb_read_frames,width,height,avg_frame_rate -show_entries format=duration \
    "$1" | paste -sd, | awk -F, '{ print $4, $1, $2, $3, $5 }'
}

# picture FILM K PNG: picture K (from 0) of FILM as an RGB PNG.
picture() {
  ffmpeg -nostdin -v error -i "$1" -vf "select=eq(n\,$2)" -frames:v 1 -pix_fmt rgb24 -y "$3"
}

# psnr FILM K PNG: the PSNR in decibels of picture K of FILM against PNG.
psnr() {
  ffmpeg -nostdin -v error -i "$1" -i "$3" -sws_flags accurate_rnd+full_chroma_int+bitexact \
    -lavfi "[0]select=eq(n\,$2),setpts=0[a];[1]format=yuv420p[b];[a][b]psnr=stats_file=-" \
    -f null - | sed -n 's/.*psnr_avg:\([^ ]*\).*/\1/p'
}

# screenshot TICK SIZE ARGS...: the PNG of tick TICK, at SIZE as the film
# shows it (the exact picture enlarged pixel for pixel).
screenshot() {
  local tick=$1 size=$2
  shift 2
  "$flyover" --headless --script "$work/flight" --frames "$tick" --fps 30 "$@" \
    --screenshot "$work/shot.png" >/dev/null </dev/null
  convert "$work/shot.png" -sample "$size!" "$work/tick.png"
}

# format, picture, rate (- for one picture a tick), size, then the ticks
# to compare: a film at 60 a second shows tick N exactly at picture 2N
# with the enhanced picture (blended, a tick behind, as --smooth shows
# it) and from picture 2N - 2 with the exact one; at 25 a second picture
# K shows the tick of time K / 25.
while read -r format kind rate size ticks_compared; do
  shown=()
  [[ $kind == enhanced ]] && shown=(--enhanced="$size")
  options=(--fps 30 "${shown[@]}")
  [[ $rate != - ]] && options+=(--record-rate "$rate")
  what="$format $kind at ${rate/-/one a tick} ($size)"
  film="$work/film.$format"
  before=$failures
  rm -f "$film"
  "$flyover" --headless --script "$work/flight" "${options[@]}" --record "$film" </dev/null >/dev/null \
    2>"$work/err" || {
    fail "$what: exit code $?, $(<"$work/err")"
    continue
  }
  per=${rate/-/30}
  pictures=$(((ticks * per + 29) / 30))
  read -r count width height frame_rate duration <<<"$(probe "$film")"
  expected="$pictures ${size/x/ } $per/1"
  if [[ "$count $width $height $frame_rate" != "$expected" ]] ||
    ! awk -v d="$duration" -v n="$pictures" -v r="$per" 'BEGIN { exit !(d - n / r < 0.002 && n / r - d < 0.002) }'; then
    fail "$what: ffprobe reads $count $width $height $frame_rate $duration, expected $expected $(awk -v n=$pictures -v r=$per 'BEGIN { print n / r }')"
    continue
  fi
  for tick in $ticks_compared; do
    if [[ $rate == - ]]; then
      k=$((tick - 1))
    elif [[ $kind == enhanced ]]; then
      k=$((tick * rate / 30))
    else
      k=$(((tick - 1) * rate / 30))
    fi
    screenshot "$tick" "$size" "${shown[@]}"
    if [[ $format == mkv ]]; then
      picture "$film" "$k" "$work/picture.png"
      differ=$(compare -metric AE "$work/picture.png" "$work/tick.png" null: 2>&1)
      [[ $differ == 0 ]] || fail "$what: picture $k differs from tick $tick in $differ pixels"
    else
      decibels=$(psnr "$film" "$k" "$work/tick.png")
      awk -v p="$decibels" 'BEGIN { exit !(p == "inf" || (p != "" && p + 0 >= 40)) }' ||
        fail "$what: picture $k against tick $tick: PSNR '$decibels' dB"
    fi
  done
  ((failures == before)) && echo "ok   $what: $count pictures, $width x $height at $frame_rate, $duration s"
done <<'CASES'
mkv exact - 1600x1200 1 9 16
mkv exact 60 1600x1200 5 12
mkv enhanced 60 320x240 3 15
mkv enhanced 25 320x240 6
mp4 exact - 1600x1200 2 16
mp4 enhanced 60 640x480 3 14
mp4 enhanced 60 1920x1080 8
webm exact 60 1600x1200
webm enhanced - 320x240
CASES

# A film changes nothing of the flight: the trace is the golden one.
golden=${FIXTURES:?the fixtures folder}/golden/n1-chaos
"$flyover" --headless --script "$golden.flight" --enhanced=320x240 --record-rate 60 \
  --record "$work/golden.mkv" --trace "$work/golden.trace" >/dev/null </dev/null
cmp -s "$work/golden.trace" "$golden.trace" && echo "ok   the golden trace with a film" ||
  fail "the trace of n1-chaos with a film differs from the golden one"

# A film's pictures, and its bytes, are the same on every run and whatever
# the enhanced picture's threads.
for format in mp4 webm mkv; do
  for threads in 1 3; do
    "$flyover" --headless --script "$work/flight" --fps 30 --enhanced=320x240 --record-rate 50 \
      --threads "$threads" --record "$work/t$threads.$format" >/dev/null
  done
  cmp -s "$work/t1.$format" "$work/t3.$format" && echo "ok   $format: the same bytes on 1 and 3 threads" ||
    fail "$format: the film differs between 1 and 3 threads"
done
finish
