#!/usr/bin/env bash
# A recorded GIF holds the same frames as the PNG pictures of the same
# headless flight, with delays from --fps.
source "$(dirname "$0")/lib.sh"
set -e

cat >"$work/flight" <<'SCRIPT'
frames 10
key up up right right ! < <
frames 12
mouse 5 -30
key > K
frames 8
SCRIPT
mkdir "$work/png"
"$flyover" --headless --script "$work/flight" --png "$work/png" --record "$work/a.gif" --fps 50 \
  >/dev/null
count=$(ls "$work/png" | wc -l)
[[ $count == 30 ]] || fail "$count PNG frames, expected 30"
[[ $(identify "$work/a.gif" | wc -l) == "$count" ]] || fail "GIF frame count"
# Decoded by ImageMagick, frame after frame, both give the same pixels.
gif=$(convert "$work/a.gif" -coalesce rgb:- | md5sum)
png=$(convert "$work/png/frame-*.png" rgb:- | md5sum)
[[ "$gif" == "$png" ]] || fail "GIF frames differ from the PNG frames"
[[ $(identify -format '%T ' "$work/a.gif") == "$(printf '2 %.0s' $(seq 30))" ]] ||
  fail "delays at 50 fps: $(identify -format '%T ' "$work/a.gif")"

# At the default 70 a second, whole centiseconds that add up to the time:
# frame N shows from (N - 1) / 70 seconds, each time rounded to the nearest
# centisecond; the last frame lasts as long as the one before.
"$flyover" --headless --frames 71 --record "$work/b.gif" >/dev/null
delays=$(identify -format '%T ' "$work/b.gif")
expected=$(awk 'function cs(n) { return int((n - 1.0) / 70 * 100 + 0.5) }
  BEGIN { for (n = 1; n <= 70; n++) { d = cs(n + 1) - cs(n); printf "%d ", d } printf "%d ", d }')
[[ $delays == "$expected" ]] || fail "delays at 70: $delays, expected $expected"

# A recording that cannot be written is a usage error before the start.
code=0
"$flyover" --headless --frames 1 --record "$work/missing/c.gif" >"$work/out" 2>"$work/err" || code=$?
[[ $code == 2 && ! -s "$work/out" ]] || fail "unwritable recording: exit code $code"
grep -q "missing/c.gif" "$work/err" || fail "unwritable recording: $(cat "$work/err")"
# One that fails while it is written ends the run with exit code 4.
code=0
"$flyover" --headless --frames 5 --record /dev/full >/dev/null 2>"$work/err" || code=$?
[[ $code == 4 ]] || fail "full disk: exit code $code"
grep -qx "flyover: /dev/full: No space left on device" "$work/err" || fail "full disk: $(cat "$work/err")"
finish
