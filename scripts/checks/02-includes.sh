#!/usr/bin/env bash
# The floors of src/ include one way (docs/architecture.md): each floor only
# itself and the floors below it, with no exception: the core in a line
# (state, world, render, shell), the backends on host/common and
# host/capture only, never the core nor another backend; the entry points
# of host/ on everything.
#   02-includes.sh              checks src/
#   02-includes.sh --self-test  plants one violation of each kind in a copy
#                               of src/ and fails unless every one is found
set -euo pipefail
# The rules hold patterns such as host/*: no file names are expanded.
set -f
cd "$(dirname "$0")/../.."

# allowed FILE: the include prefixes FILE (relative to src/) may use.
allowed() {
  local file=$1
  case $file in
    base/*) echo "base/" ;;
    platform/*) echo "base/ platform/" ;;
    state/*) echo "base/ platform/ state/" ;;
    world/*) echo "base/ platform/ state/ world/" ;;
    render/*) echo "base/ platform/ state/ world/ render/" ;;
    shell/*) echo "base/ platform/ state/ world/ render/ shell/" ;;
    enhanced/*) echo "base/ platform/ state/ world/ render/ enhanced/" ;;
    host/common/*) echo "base/ platform/ host/common/" ;;
    host/capture/*) echo "base/ platform/ host/common/ host/capture/" ;;
    host/*/*)
      local backend=${file#host/}
      echo "base/ platform/ host/common/ host/capture/ host/${backend%%/*}/"
      ;;
    host/*) echo "base/ platform/ state/ world/ render/ shell/ enhanced/ host/" ;;
    *) echo "" ;;
  esac
}

# check ROOT: prints every include under ROOT that breaks the rule; fails
# when there is one.
check() {
  local root=$1 bad=0 path file line target prefix ok
  while IFS= read -r path; do
    file=${path#"$root/"}
    while IFS= read -r line; do
      target=${line#*\"}
      target=${target%%\"*}
      ok=0
      for prefix in $(allowed "$file"); do
        [[ $target == "$prefix"* ]] && ok=1
      done
      # An include of the file's own floor or below that names no file of
      # src/ is a slip too.
      [[ $ok -eq 1 && -f $root/$target ]] && continue
      echo "includes: src/$file includes \"$target\"" >&2
      bad=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$path" || true)
  done < <(find "$root" -name '*.h' -o -name '*.cpp' | sort)
  return "$bad"
}

if [[ ${1:-} == --self-test ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # One violation of each kind: a backend reaching into the core, capture
  # into a backend, the platform into the shell, the base into the platform,
  # world building into the renderer, and a name that is no file.
  plants=("host/window/KeyMap.cpp:state/Program.h"
    "host/capture/TraceLine.cpp:host/headless/HeadlessMachine.h"
    "platform/BasicMachine.cpp:state/Program.h"
    "base/Arithmetic.h:platform/Platform.h"
    "world/Terrain.cpp:render/Frame.h"
    "render/Frame.cpp:render/NoSuchFile.h"
    "host/terminal/TerminalMachine.cpp:host/ExportMaps.h"
    "world/Terrain.cpp:shell/Startup.h"
    "render/Frame.cpp:shell/Display.h"
    "host/common/Pacer.cpp:host/capture/Crc.h"
    "host/headless/HeadlessMachine.cpp:host/window/KeyMap.h")
  missed=0
  for plant in "${plants[@]}"; do
    rm -rf "$work/src"
    cp -r src "$work/src"
    echo "#include \"${plant#*:}\"" >>"$work/src/${plant%%:*}"
    if check "$work/src" 2>/dev/null; then
      echo "includes: self-test: ${plant%%:*} including ${plant#*:} was not found" >&2
      missed=1
    fi
  done
  check src || {
    echo "includes: self-test: src/ itself breaks the rule" >&2
    exit 1
  }
  [[ $missed -eq 0 ]] || exit 1
  echo "includes: self-test: all ${#plants[@]} planted violations found"
  exit 0
fi

check src
echo "includes: $(find src -name '*.h' -o -name '*.cpp' | wc -l) files include only what their floor may"
