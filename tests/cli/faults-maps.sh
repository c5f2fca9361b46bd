# Maps that cannot be flown: exit 2, one line on standard error naming the
# file and what is wrong with it, before any output file is made or any
# display opened, and nothing on standard output: the maps are read before
# start-up.
source "$(dirname "$0")/faults.bash"

"$flyover" --export-maps "$work" >/dev/null || fail "--export-maps: exit code $?"
good=$work/height.png
printf 'frames 10\n' >"$work/text.png"
head -c 600 "$good" >"$work/truncated.png"
convert -size 1x1 xc:gray "$work/dot.png"
convert -size 300x200 xc:gray "$work/other-size.png"
# A header that claims 100000 x 100000 pixels, its checksum right.
python3 - "$work/huge.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
header = struct.pack(">IIBBBBB", 100000, 100000, 8, 0, 0, 0, 0)
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\0" * 64)))
PY

sizes="a map is 16 x 16 to 8192 x 8192"
cases=(
  "not a PNG|$work/text.png|: is not a PNG file"
  "truncated|$work/truncated.png|: is a truncated or damaged PNG file"
  "claims 100000 x 100000|$work/huge.png|: is 100000 x 100000 pixels; $sizes"
  "1 x 1|$work/dot.png|: is 1 x 1 pixels; $sizes"
  "missing|$work/missing.png|: No such file or directory"
  "a directory|$work|: is a directory, not a PNG file"
  "a read error|/proc/self/mem|: cannot be read"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what path message <<<"$case"
  # As the height map and as the colour map, in a run that would write a
  # trace and a screenshot, and in one that would open a window.
  attempt --headless --frames 5 --map "$path" --trace "$work/t.trace" --screenshot "$work/s.png"
  check "$what (height map)" 2 "" "flyover: $path$message\n"
  attempt --headless --frames 5 --map "$good" "$path" --trace "$work/t.trace"
  check "$what (colour map)" 2 "" "flyover: $path$message\n"
  DISPLAY= attempt --window --map "$path"
  check "$what (before the window)" 2 "" "flyover: $path$message\n"
done
attempt --headless --frames 5 --map "$good" "$work/other-size.png" --trace "$work/t.trace"
check "sizes that differ" 2 "" "flyover: $work/other-size.png: is 300 x 200 pixels, the height map \
$good 256 x 256: a colour map is the height map's size\n"
attempt --headless --frames 5 --map "$work/other-size.png" --seed 3
check "a map and a seed" 2 "" "flyover: --seed and --map both choose the landscape: give one of them\n"
for made in t.trace s.png; do
  [[ ! -e $work/$made ]] || fail "a bad map left $made behind"
done
finish
