#!/usr/bin/env bash
# Builds the fly-over for the browser with Debian's emscripten, offline:
#   web/build.sh OUTDIR    writes OUTDIR/index.html, page.js, flyover.js and flyover.wasm
# Installs what it needs (scripts/packages/web.txt) when it is missing.
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: web/build.sh OUTDIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
"$root/scripts/setup.sh" web

# Debian's emscripten finds its Node.js modules here.
export NODE_PATH=/usr/share/nodejs
objects="$out/objects"
mkdir -p "$objects"

# The floors of src/ as the native build has them (CMakeLists.txt): the core
# with its stricter warnings, the emulated PC, and of the hosts the web
# backend with the two capture pieces it uses (the trace line and a CRC-32
# without zlib).
flags=(-std=c++20 -O2 -fexceptions -I"$root/src" -Wall -Wextra)
# The page draws with the reference kernels: the SIMD wing is left out.
mapfile -t core < <(find "$root"/src/{state,world,render,shell,enhanced} -name '*.cpp' -not -path '*/render/simd/*' | sort)
mapfile -t platform < <(find "$root"/src/platform "$root"/src/host/web -name '*.cpp' | sort)
platform+=("$root"/src/host/{CommandLine,EnhancedPictures,Fly,LoadedMaps,WebMain}.cpp "$root"/src/host/common/SmoothSchedule.cpp "$root"/src/host/capture/{TraceLine,WebCrc}.cpp)
# Start-up's floating-point tables and the enhanced picture's float steps:
# no fused multiply-add, as natively.
exact=("$root"/src/world/{Tables,BallSprite}.cpp "$root"/src/enhanced/*.cpp)

# compile FILE EXTRA_FLAGS...: one object per source file, named for its path.
compile() {
  local source=$1
  shift
  local name=${source#"$root/src/"}
  em++ "${flags[@]}" "$@" -c "$source" -o "$objects/${name//\//_}.o"
}

pids=()
for source in "${core[@]}"; do
  extra=()
  [[ " ${exact[*]} " == *" $source "* ]] && extra=(-ffp-contract=off)
  compile "$source" -Wconversion -Wsign-conversion "${extra[@]}" &
  pids+=($!)
done
for source in "${platform[@]}"; do
  compile "$source" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[[ $failed -eq 0 ]] || { echo "web/build.sh: compiling failed" >&2; exit 1; }

# The memory grows for the maps a visitor gives the page, up to 8192 x 8192.
# Asyncify lets the program wait for the browser (display refreshes, a
# keystroke) in the middle of its frame loop and go on where it stopped.
em++ "${flags[@]}" "$objects"/*.o -o "$out/flyover.js" \
  -sASYNCIFY -sALLOW_MEMORY_GROWTH -sMODULARIZE -sEXPORT_NAME=createFlyover -sENVIRONMENT=web -sSTRICT -sEXPORTED_RUNTIME_METHODS=[] \
  -sINCOMING_MODULE_JS_API=arguments,print,printErr,onAbort,onRuntimeInitialized \
  --pre-js "$root/web/bridge.js"
cp "$root/web/index.html" "$root/web/page.js" "$out/"
rm -rf "$objects"
echo "web/build.sh: $out/index.html, flyover.js ($(stat -c %s "$out/flyover.js") bytes)," \
  "flyover.wasm ($(stat -c %s "$out/flyover.wasm") bytes)"
