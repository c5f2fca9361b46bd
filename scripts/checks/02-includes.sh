#!/usr/bin/env bash
# The floors of src/ include one way (docs/architecture.md): each floor only
# itself and the floors below it; start-up reaches up to the world builders
# and RenderFrame; in host/, only the entry points and map export reach into
# the core, and a backend into no other backend.
#   02-includes.sh              checks src/
#   02-includes.sh --self-test  plants one violation of each kind in a copy
#                               of src/ and fails unless every one is found
set -euo pipefail
# The rules hold patterns such as host/*: no file names are expanded.
set -f
cd "$(dirname "$0")/../.."

# The files that bring the core and a backend together.
entry_points=" host/Main.cpp host/Fly.h host/Fly.cpp host/EnhancedPictures.h host/EnhancedPictures.cpp host/ExportMaps.h host/ExportMaps.cpp host/web/WebMain.cpp "

# allowed FILE: the include prefixes FILE (relative to src/) may use.
allowed() {
  local file=$1
  case $file in
    base/*) echo "base/" ;;
    platform/*) echo "base/ platform/" ;;
    shell/Startup.cpp) echo "base/ platform/ shell/ world/ render/" ;;
    shell/*) echo "base/ platform/ shell/" ;;
    world/*) echo "base/ platform/ shell/ world/" ;;
    render/*) echo "base/ platform/ shell/ world/ render/" ;;
    enhanced/*) echo "base/ platform/ shell/ world/ render/ enhanced/" ;;
    host/*)
      if [[ $entry_points == *" $file "* ]]; then
        echo "base/ platform/ shell/ world/ render/ enhanced/ host/"
        return
      fi
      # host/* stands for the headers of host/ itself that are no entry point.
      case $file in
        host/capture/*) echo "base/ platform/ host/capture/ host/*" ;;
        host/*/*)
          local backend=${file#host/}
          echo "base/ platform/ host/capture/ host/* host/${backend%%/*}/"
          ;;
        *) echo "base/ platform/ host/capture/ host/*" ;;
      esac
      ;;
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
        if [[ $prefix == "host/*" ]]; then
          [[ $target == host/* && $target != host/*/* && $entry_points != *" $target "* ]] && ok=1
        elif [[ $target == "$prefix"* ]]; then
          ok=1
        fi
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
  plants=("host/window/KeyMap.cpp:shell/Program.h"
    "host/capture/TraceLine.cpp:host/headless/HeadlessMachine.h"
    "platform/BasicMachine.cpp:shell/Program.h"
    "base/Arithmetic.h:platform/Platform.h"
    "world/Terrain.cpp:render/Frame.h"
    "render/Frame.cpp:render/NoSuchFile.h"
    "host/terminal/TerminalMachine.cpp:host/ExportMaps.h"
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
