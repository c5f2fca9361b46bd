#!/usr/bin/env bash
# The share of a core that a paced flight uses: user + system time over the
# run divided by its length, the median of several runs.
#   bench/cpu-use.sh [FLYOVER] [RUNS] [-- OPTIONS...]
# The window runs under a virtual X server of its own (Xvfb: no GPU, so the
# only GL driver is a software one) with --window --frames 700 at the
# default 70 frames a second; with TERMINAL=1 the terminal runs instead, in
# an 80 x 24 tmux pane. SCREEN sets the virtual screen (default 1280x1024x24).
set -euo pipefail
flyover=$(realpath "${1:-build/release/flyover}")
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
[[ ${1:-} == -- ]] && shift
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n ${TERMINAL:-} ]] && tmux -L "flyover-cpu-$$" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

one_run() {
  if [[ -n ${TERMINAL:-} ]]; then
    rm -f "$work/time"
    tmux -L "flyover-cpu-$$" new-session -d -x 80 -y 24 \
      "/usr/bin/time -o $work/time -f '%U %S %e' $flyover --terminal --frames 700 $*"
    while [[ ! -s $work/time ]]; do sleep 0.2; done
    tail -1 "$work/time"
  else
    /usr/bin/time -f '%U %S %e' "$flyover" --window --frames 700 "$@" 2>&1 >/dev/null | tail -1
  fi
}

if [[ -z ${TERMINAL:-} ]]; then
  Xvfb -displayfd 3 -screen 0 "${SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  export DISPLAY=":$(head -1 "$work/display")"
fi

for _ in $(seq "$runs"); do
  one_run "$@"
done | awk '{ share = ($1 + $2) / $3 * 100; print share; printf "run: user %s s, system %s s, %s s: %.1f %% of a core\n", $1, $2, $3, share > "/dev/stderr" }' |
  sort -n | awk '{ v[NR] = $1 } END { printf "median: %.1f %% of a core over %d runs\n", v[int((NR + 1) / 2)], NR }'
