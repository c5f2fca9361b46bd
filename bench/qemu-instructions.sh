#!/usr/bin/env bash
# Instructions per frame of a cross-built program (scripts/checks/35-cross.sh
# builds them), counted under user-mode emulation, where time means nothing.
# qemu logs every translated block and every run of one (block chaining
# off); their sizes summed over the runs are the instructions executed. As
# in instructions.sh, two flights of different lengths are counted and the
# difference is divided by the difference of their frame counts. Besides the
# total, the functions that take more than 1,000 instructions a frame, by
# their own instructions (what they inline counts as theirs). Options after
# -- are given to every run, e.g. an enhanced picture to draw:
#   bench/qemu-instructions.sh ARCH [BINARY] [-- OPTIONS...]
#   default build/cross/ARCH/flyover; for the enhanced picture at 1920 x 1080:
#   DETAILS=high SHORT_FRAMES=1 LONG_FRAMES=2 bench/qemu-instructions.sh aarch64 -- \
#     --enhanced=1920x1080 --threads 1 --png DIR
# (DETAILS: high, low or both, the default).
# The log goes through a pipe, since a frame of the enhanced picture logs
# hundreds of megabytes.
set -euo pipefail
usage="usage: qemu-instructions.sh ARCH [BINARY] [-- OPTIONS...]"
arch=${1:?$usage}
shift
binary=build/cross/$arch/flyover
if [[ $# -gt 0 && $1 != -- ]]; then
  binary=$1
  shift
fi
options=()
if [[ $# -gt 0 ]]; then
  [[ $1 == -- ]] || { echo "$usage" >&2; exit 2; }
  shift
  options=("$@")
fi
short=${SHORT_FRAMES:-10}
long=${LONG_FRAMES:-40}
[[ -x "$binary" ]] || { echo "qemu-instructions.sh: $binary: no such program" >&2; exit 2; }
triple=$arch-linux-gnu
sysroot=$(dirname "$binary")/sysroot
[[ -d $sysroot ]] || sysroot=build/cross/$arch/sysroot
emulator=(qemu-"$arch" -L /usr/"$triple"
  -E LD_LIBRARY_PATH="$sysroot/lib/$triple:$sysroot/usr/lib/$triple")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$triple-nm" -C --defined-only "$binary" >"$work/symbols"

# Writes "count function" lines for a flight of N frames in the given detail.
count() {
  local detail=$1 frames=$2 out="$work/$1.$2"
  {
    [[ $detail == low ]] && echo "key !"  # takes effect from frame 2 on
    echo "frames $frames"
  } >"$out.flight"
  mkfifo "$out.log"
  "${emulator[@]}" -d in_asm,exec,nochain -D "$out.log" \
    "$binary" --headless --fps 0 --script "$out.flight" "${options[@]}" >/dev/null &
  python3 - "$out.log" "$work/symbols" <<'EOF'
import bisect, collections, re, sys
# A position-independent program is loaded at this address for a 64-bit guest.
base = 0x5500000000
symbols = sorted((int(f[0], 16), f[2].split('(')[0]) for f in
                 (line.rstrip('\n').split(' ', 2) for line in open(sys.argv[2]))
                 if len(f) == 3 and f[1] in 'tTwW')
starts = [a for a, _ in symbols]
size, runs = {}, collections.Counter()
block, opening = None, False
run = re.compile(r'^Trace \d+: 0x[0-9a-f]+ \[[0-9a-f]+/([0-9a-f]+)/')
instruction = re.compile(r'^0x([0-9a-f]+):\s')
for line in open(sys.argv[1], errors='replace'):
    if line.startswith('Trace'):
        m = run.match(line)
        if m: runs[int(m.group(1), 16)] += 1
        block = None
    elif line.startswith('IN:'):
        opening = True
    elif m := instruction.match(line):
        if opening: block, opening = int(m.group(1), 16), False; size[block] = 0
        if block is not None: size[block] += 1
functions = collections.Counter()
for pc, n in runs.items():
    i = bisect.bisect_right(starts, pc - base) - 1
    inside = 0 <= pc - base < starts[-1] + 4096 and i >= 0
    functions[symbols[i][1] if inside else '(libraries)'] += n * size.get(pc, 0)
print(sum(functions.values()), 'total')
for name, n in functions.items(): print(n, name)
EOF
  wait $!
}

for detail in ${DETAILS:-high low}; do
  count "$detail" "$short" >"$work/short"
  count "$detail" "$long" >"$work/long"
  echo "$detail detail, instructions per frame ($arch, $(basename "$binary")):"
  awk -v frames=$((long - short)) '
    NR == FNR { n = $1; $1 = ""; short[$0] = n; next }
    { n = $1; $1 = ""; per = (n - short[$0]) / frames; if (per > 1000) printf "%10d %s\n", per, $0 }' \
    "$work/short" "$work/long" | sort -rn
done
