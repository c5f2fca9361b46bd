#!/usr/bin/env bash
# The window's options are checked before the display: a bad one is a usage
# error even where there is no display, and nothing is written on stdout.
source "$(dirname "$0")/lib.sh"
set -e

usage_error() {
  local expected=$1 code=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY "$flyover" "$@" >"$work/out" 2>"$work/err" || code=$?
  [[ $code == 2 ]] || fail "$*: exit code $code"
  [[ ! -s "$work/out" ]] || fail "$*: wrote on stdout"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "$*: not one line on stderr"
  grep -qF -- "$expected" "$work/err" || fail "$*: $(cat "$work/err")"
}

usage_error "--scale: '0' is not a whole number from 1 to 16" --scale 0
usage_error "$work/none: no such directory" --screenshot-dir "$work/none"
touch "$work/file"
usage_error "$work/file: not a directory" --screenshot-dir "$work/file"
finish
