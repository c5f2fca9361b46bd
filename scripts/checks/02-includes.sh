#!/usr/bin/env bash
# The floors of src/ include one way (docs/architecture.md): each floor only
# itself and the floors below it, with no exception: the core in a line
# (state, world, render, shell), the backends on host/common and
# host/capture only, never the core nor another backend; the entry points
# of host/ on everything.
#
# Every file under src/ is read, whatever its extension, and every include
# in it: quoted ones, and angle-bracket ones whose first folder is a floor
# (<render/Frame.h> compiles as well, since every floor sees src/). A path
# through ".." or "." is judged by the file it names. An include must name
# its floor from src/ ("platform/Platform.h") and a file that is there.
# The check proves itself first: it plants violations of each kind in a
# copy of src/ and fails unless every one is found, then checks src/.
set -euo pipefail
# The rules hold patterns such as host/*: no file names are expanded.
set -f
cd "$(dirname "$0")/../.."

# The folders directly under src/: an angle-bracket include that starts
# with one of them is the project's, not the system's.
floors=" base platform state world render shell enhanced host "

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

# normalised PATH: PATH with its "." and ".." steps taken; a step above the
# top is kept as "..", so that such a path names no file of src/.
normalised() {
  local IFS=/ part
  local -a out=()
  for part in $1; do
    case $part in
      "" | .) ;;
      ..) if ((${#out[@]} > 0)) && [[ ${out[-1]} != .. ]]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  echo "${out[*]}"
}

# check ROOT: prints every include under ROOT that breaks the rule; fails
# when there is one.
check() {
  local root=$1 bad=0 path file line target prefix ok kind dir written near
  while IFS= read -r path; do
    file=${path#"$root/"}
    dir=$(dirname "$file")
    while IFS= read -r line; do
      line=${line#*include}
      line=${line#"${line%%[![:space:]]*}"}
      kind=${line:0:1}
      case $kind in
        '"') target=${line#\"} && target=${target%%\"*} ;;
        '<')
          target=${line#<} && target=${target%%>*}
          # A system header: its first folder is no floor.
          [[ $target == */* && $floors == *" ${target%%/*} "* ]] || continue
          ;;
        *)
          echo "includes: src/$file includes by a macro ($line): name the file" >&2
          bad=1
          continue
          ;;
      esac
      # A path with a "." or ".." step is judged by the file it names: from
      # the including file's folder first, as the compiler looks for it.
      written=$target
      if [[ /$target/ == */./* || /$target/ == */../* ]]; then
        near=$(normalised "$dir/$target")
        if [[ -f $root/$near ]]; then target=$near; else target=$(normalised "$target"); fi
      fi
      ok=0
      for prefix in $(allowed "$file"); do
        [[ $target == "$prefix"* ]] && ok=1
      done
      # An include of the file's own floor or below that names no file of
      # src/ is a slip too.
      [[ $ok -eq 1 && -f $root/$target ]] && continue
      if [[ $written == "$target" ]]; then
        echo "includes: src/$file includes \"$target\"" >&2
      else
        echo "includes: src/$file includes \"$target\" (written \"$written\")" >&2
      fi
      bad=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$path" || true)
  done < <(find "$root" -type f | sort)
  return "$bad"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

self_test() {
  local missed plant
  # FILE:LINE, the line appended to FILE (created when it is new). One
  # violation of each kind: a backend reaching into the core, capture into
  # a backend, the platform into the state, the base into the platform,
  # the world into the renderer and the shell, the renderer into the shell,
  # the common pieces into capture, a backend into an entry point and into
  # another backend, a name that is no file; then the slip-ways: an angle
  # include naming a floor, a path through "..", from the file's folder and
  # from src/, a header of another extension, a macro for a name.
  plants=('host/window/KeyMap.cpp:#include "state/Program.h"'
    'host/capture/TraceLine.cpp:#include "host/headless/HeadlessMachine.h"'
    'platform/BasicMachine.cpp:#include "state/Program.h"'
    'base/Arithmetic.h:#include "platform/Platform.h"'
    'world/Terrain.cpp:#include "render/Frame.h"'
    'world/Terrain.cpp:#include "shell/Startup.h"'
    'render/Frame.cpp:#include "shell/Display.h"'
    'render/Frame.cpp:#include "render/NoSuchFile.h"'
    'host/common/Pacer.cpp:#include "host/capture/Crc.h"'
    'host/terminal/TerminalMachine.cpp:#include "host/ExportMaps.h"'
    'host/headless/HeadlessMachine.cpp:#include "host/window/KeyMap.h"'
    'host/window/KeyMap.cpp:#include <render/Frame.h>'
    'host/window/KeyMap.cpp:#include "../../render/Frame.h"'
    'host/window/KeyMap.cpp:#include "host/window/../../render/Frame.h"'
    'host/window/Sneak.hpp:#include "render/Frame.h"'
    'host/window/KeyMap.cpp:#define SNEAK "render/Frame.h"
#include SNEAK')
  missed=0
  for plant in "${plants[@]}"; do
    rm -rf "$work/src"
    cp -r src "$work/src"
    echo "${plant#*:}" >>"$work/src/${plant%%:*}"
    if check "$work/src" 2>/dev/null; then
      echo "includes: self-test: ${plant%%:*} with ${plant#*:} was not found" >&2
      missed=1
    fi
  done
  # And what must pass: a system header, and a path through ".." that ends
  # in the file's own floor.
  rm -rf "$work/src"
  cp -r src "$work/src"
  printf '#include <sys/types.h>\n#include "host/window/../window/KeyMap.h"\n' \
    >>"$work/src/host/window/KeyMap.cpp"
  check "$work/src" || {
    echo "includes: self-test: allowed includes were refused" >&2
    missed=1
  }
  [[ $missed -eq 0 ]] || exit 1
  echo "includes: self-test: all ${#plants[@]} planted violations found"
}

self_test

check src
echo "includes: $(find src -type f | wc -l) files include only what their floor may"
