#!/usr/bin/env bash
# Builds the fly-over for the browser with Debian's emscripten, offline,
# through CMake with emscripten's toolchain (cmake/Web.cmake):
#   web/build.sh OUTDIR    writes OUTDIR/index.html, page.js, its icons,
# manifest and service worker, each file also gzip- and brotli-compressed,
# and the three builds the page chooses between at load: flyover-threads.*
# with worker threads and WebAssembly SIMD where the page is served
# cross-origin isolated (scripts/serve.sh), flyover-simd.* on one thread
# with SIMD where it is not, and flyover.* on one thread without SIMD for
# browsers that have none.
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
# The CMake builds stay beside the native ones, so that a second run builds
# only what changed.
builds="$root/build/emscripten"
configure() {
  local name=$1
  shift
  emcmake cmake -S "$root" -B "$builds/$name" -DCMAKE_BUILD_TYPE=Release "$@" >"$builds/$name.log" 2>&1 ||
    { cat "$builds/$name.log" >&2; echo "web/build.sh: configuring the $name build failed" >&2; exit 1; }
}
mkdir -p "$builds"
configure single
configure simd -DFLYOVER_WEB_SIMD=ON
configure threads -DFLYOVER_WEB_THREADS=ON -DFLYOVER_WEB_SIMD=ON
for name in single simd threads; do
  cmake --build "$builds/$name" -j "${JOBS:-6}" -- --no-print-directory >"$builds/$name-build.log" 2>&1 ||
    { cat "$builds/$name-build.log" >&2; echo "web/build.sh: building the $name build failed" >&2; exit 1; }
  grep -i 'warning' "$builds/$name-build.log" >&2 || true
done
cp "$builds"/single/flyover.{js,wasm} "$builds"/simd/flyover-simd.{js,wasm} \
  "$builds"/threads/flyover-threads.{js,wasm,worker.js} "$out/"
cp "$root"/web/{index.html,page.js,service-worker.js,manifest.webmanifest} "$out/"
cp "$root/packaging/icons/flyover-256.png" "$out/icon-256.png"
cp "$root/packaging/icons/flyover-32.png" "$out/icon-32.png"
# Precompressed beside each text and program file, for scripts/serve.sh (or
# any server that serves a file's .br or .gz to a browser that takes it).
for file in "$out"/*.{html,js,wasm,webmanifest}; do
  gzip -9 -k -f -n "$file"
  brotli -q 11 -k -f "$file"
  # Newer than the file, so that serve.sh knows them for its copies.
  touch "$file.gz" "$file.br"
done
echo "web/build.sh: $out/index.html, flyover.js ($(stat -c %s "$out/flyover.js") bytes)," \
  "flyover.wasm ($(stat -c %s "$out/flyover.wasm") bytes)," \
  "flyover-simd.wasm ($(stat -c %s "$out/flyover-simd.wasm") bytes)," \
  "flyover-threads.wasm ($(stat -c %s "$out/flyover-threads.wasm") bytes)"
