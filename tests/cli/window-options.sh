#!/usr/bin/env bash
# The window's options: bad values and misplaced options are usage errors,
# found before anything is written on stdout.
set -euo pipefail
flyover=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

usage_error() {
  local expected=$1 code=0
  shift
  "$flyover" "$@" >"$work/out" 2>"$work/err" || code=$?
  [[ $code == 2 ]] || fail "$*: exit code $code"
  [[ ! -s "$work/out" ]] || fail "$*: wrote on stdout"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "$*: not one line on stderr"
  grep -qF -- "$expected" "$work/err" || fail "$*: $(cat "$work/err")"
}

usage_error "--scale: '0' is not a whole number from 1 to 16" --scale 0
usage_error "--scale: '17'" --scale 17
usage_error "--fullscreen takes no value" --fullscreen=yes
usage_error "--fullscreen is for the window only" --headless --frames 1 --fullscreen
usage_error "--integer-scale is for the window only" --headless --frames 1 --integer-scale
usage_error "--square-pixels is for the window only" --headless --frames 1 --square-pixels
usage_error "--screenshot-dir is for the window only" --headless --frames 1 --screenshot-dir .
usage_error "$work/none: not a directory" --screenshot-dir "$work/none"
usage_error "--record needs a value FILE" --record

# Every option is in the help.
help=$("$flyover" --help)
for option in --scale --fullscreen --integer-scale --square-pixels --screenshot-dir --record \
  --trace --fps --no-mouse --mouse-scale; do
  grep -q -- "^  $option" <<<"$help" || fail "--help lacks $option"
done
echo "window options: ok"
