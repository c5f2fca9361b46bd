#!/usr/bin/env bash
# Films that cannot be made, or fail while they are made: each case with
# its exit code, its one line on standard error and what is left on disk.
# Found before the run: nothing is made. A full disk or a file past its
# size limit: exit code 4 once the flight ends; a Matroska film cut short
# is kept and plays up to its last whole picture, an MP4 one (whose index
# comes last) is removed. A signal mid-flight closes the film properly.
source "$(dirname "$0")/faults.bash"

dots=............
cd "$work" || exit 1

# Refused before the run, with nothing made.
while IFS='|' read -r what arguments message; do
  read -ra args <<<"$arguments"
  attempt --headless --frames 3 "${args[@]}"
  [[ ${args[0]} == --window ]] && attempt --frames 3 "${args[@]}"
  left=$(ls | grep -E '^f\.' | paste -sd ' ')
  [[ -z $left ]] || fail "$what: left $left"
  check "$what" 2 "" "flyover: $message\n"
done <<'CASES'
no folder to write it in|--record no/f.mp4|no/f.mp4: no folder no to write it in
a folder|--record .|.: is a directory
the same file as the trace|--trace f.mkv --record f.mkv|--trace f.mkv and --record f.mkv are the same file
a rate for a GIF|--record f.gif --record-rate 60|--record-rate needs --record with a film: .mp4, .webm or .mkv
a quality for a lossless film|--record f.mkv --record-quality 10|--record-quality: an .mkv film is lossless
a quality past H.264's|--record f.mp4 --record-quality 52|--record-quality: 52 is past the largest 51 of f.mp4
an odd size|--record f.webm --record-size 321x240|--record-size: '321x240' is not a size WxH of even numbers from 16x16 to 7680x4320
a rate in the window|--window --record f.mp4 --record-rate 60|--record-rate needs --headless
no rate for a film|--record f.mp4 --fps 0|--record f.mp4 needs a rate: --fps N or --record-rate N
a rate for unpaced ticks|--record f.mp4 --fps 0 --record-rate 60|--record-rate needs ticks at a steady rate: not with --fps 0
CASES

# An encoder that the installed libraries lack: refused, naming the others.
hide=${HIDE_ENCODER:?the hide_encoder library}
while read -r encoder named format others; do
  LD_PRELOAD=$hide FLYOVER_HIDDEN_ENCODER=$encoder ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 \
    "$flyover" --headless --frames 3 --record "f.$format" >"$work/out" 2>"$work/err" </dev/null
  code=$?
  [[ ! -e f.$format ]] || fail "no $encoder: f.$format was made"
  check "no $encoder" 2 "" "flyover: --record f.$format: .$format needs the $named encoder $encoder, which the installed FFmpeg libraries lack; they record $others\n"
done <<'CASES'
libx264 H.264 mp4 .gif, .webm, .mkv
libvpx-vp9 VP9 webm .gif, .mp4, .mkv
ffv1 FFV1 mkv .gif, .mp4, .webm
CASES

# No frame shown: no film, and one line says so.
attempt --headless --frames 0 --record f.mp4
[[ ! -e f.mp4 ]] || fail "no frame: f.mp4 was made"
check "no frame shown" 0 "$dots" "flyover: no frame was shown, so nothing was written to f.mp4\n"

# A full disk: the device stays, and the run ends with exit code 4.
for format in mp4 webm mkv; do
  ln -sf /dev/full "full.$format"
  attempt --headless --frames 5 --record "full.$format"
  check "full disk, .$format" 4 "$dots" "flyover: full.$format: No space left on device\n"
done

# A film past the size a file may have (as a disk filling up mid-flight):
# the Matroska film keeps its whole pictures, the MP4 one is gone.
for format in mkv mp4; do
  rm -f "big.$format"
  (
    trap '' XFSZ
    ulimit -f 200
    exec "$flyover" --headless --frames 60 --record "big.$format" --trace big.trace
  ) >"$work/out" 2>"$work/err" </dev/null
  code=$?
  : >"$work/out"
  check "file size limit, .$format" 4 "" "flyover: big.$format: File too large\n"
  lines=$(wc -l <big.trace)
  [[ $lines == 60 ]] || fail "file size limit, .$format: $lines trace lines, expected 60"
  if [[ $format == mp4 ]]; then
    [[ ! -e big.mp4 ]] && echo "ok   .mp4 cut short: removed" || fail ".mp4 cut short: left on disk"
  else
    pictures=$(ffprobe -v quiet -count_frames -show_entries stream=nb_read_frames -of csv=p=0 big.mkv)
    decoded=$(ffmpeg -nostdin -v quiet -i big.mkv -f framemd5 - | grep -vc '^#')
    if [[ $pictures -gt 0 && $pictures -lt 60 && $decoded == "$pictures" ]]; then
      echo "ok   .mkv cut short: plays $pictures whole pictures"
    else
      fail ".mkv cut short: ffprobe reads $pictures pictures, $decoded decode"
    fi
  fi
done

# wait_for_lines FILE PID: until FILE has a few lines (the flight is
# under way), or the program has ended.
wait_for_lines() {
  for ((k = 0; k < 2000; k++)); do
    [[ -s "$1" ]] && (($(wc -l <"$1") >= 3)) && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# A signal mid-flight: exit code 255, the film closed with its index and
# holding as many pictures as the trace has lines.
for signal in INT TERM; do
  for format in mp4 webm mkv; do
    rm -f "s.$format" s.trace
    "$flyover" --headless --frames 4294967295 --record "s.$format" --record-size 320x240 \
      --trace s.trace >/dev/null 2>"$work/err" </dev/null &
    pid=$!
    wait_for_lines s.trace "$pid" && kill -s "$signal" "$pid"
    wait "$pid"
    code=$?
    lines=$(wc -l <s.trace)
    pictures=$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 \
      "s.$format" 2>&1)
    if [[ $code == 255 && $pictures == "$lines" && ! -s "$work/err" ]]; then
      echo "ok   SIG$signal mid-flight, .$format: $pictures pictures"
    else
      fail "SIG$signal mid-flight, .$format: exit code $code, $lines trace lines," \
        "ffprobe '$pictures', stderr '$(<"$work/err")'"
    fi
  done
done
finish
