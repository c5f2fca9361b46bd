#!/usr/bin/env bash
# The window's title names the landscape when it is not the original one.
source "$(dirname "$0")/../window/xvfb.sh"

start_xvfb 1024x768
mouse=" - click to steer with the mouse"
start_flyover --seed 2027
wait_title "flyover - seed 2027$mouse" "--seed 2027"
kill -TERM "$flyover_pid"
wait_exit
start_flyover --seed 0
wait_title "flyover$mouse" "--seed 0"
kill -TERM "$flyover_pid"
wait_exit
"$flyover" --export-maps "$work" >/dev/null
start_flyover --map "$work/height.png"
wait_title "flyover - map $work/height.png$mouse" "--map"
kill -TERM "$flyover_pid"
wait_exit
echo "window worlds: ok"
