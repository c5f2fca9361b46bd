#!/usr/bin/env bash
# A build without SDL2 (a server, another architecture): with SDL2 made
# unfindable and the window switched off, everything else configures,
# builds and passes its tests, and flies every golden flight headless to
# its trace.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/checks/builds.bash
build=build/no-window
cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON \
  -DFLYOVER_WINDOW=OFF -DFLYOVER_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j 6 >/dev/null
if ldd "$build/flyover" | grep -qi sdl; then
  echo "no-window: $build/flyover links SDL2" >&2
  exit 1
fi
ctest --test-dir "$build" -j 6 --output-on-failure >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for flight in tests/fixtures/golden/*.flight; do
  name=$(basename "$flight" .flight)
  # shellcheck disable=SC2046 # the world's options, word by word
  "$build/flyover" --headless --fps 0 --script "$flight" $(world_of "$name") \
    --trace "$work/$name.trace" >/dev/null
  if ! cmp -s "$work/$name.trace" "tests/fixtures/golden/$name.trace"; then
    echo "no-window: the $name flight differs from its golden trace:" >&2
    diff "tests/fixtures/golden/$name.trace" "$work/$name.trace" | head -5 >&2
    failed=1
  fi
done
code=0
"$build/flyover" --window --frames 1 >/dev/null 2>"$work/window.err" || code=$?
if [[ $code -ne 3 ]]; then
  echo "no-window: --window gave exit code $code, not 3 (no display)" >&2
  failed=1
fi
[[ $failed -eq 0 ]] || exit 1
echo "no-window: built without SDL2, tests passed, $(ls tests/fixtures/golden/*.flight | wc -l)" \
  "golden flights match headless"
