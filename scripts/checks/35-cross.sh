#!/usr/bin/env bash
# Other processors give the same frames: the headless program and the unit
# tests cross-built for aarch64 and for s390x (big-endian) with Debian's
# cross compilers, run under user-mode emulation (qemu-user, called
# directly), the unit tests passing and every line of the golden flights'
# traces the same; and the flight with input over other worlds
# (tests/fixtures/worlds), its pinned trace for every seed.
#   scripts/checks/35-cross.sh [ARCH...]   aarch64, s390x (default: both)
# The foreign libraries are unpacked into build/cross/ARCH/sysroot from
# packages fetched with an apt of the check's own (its own lists, cache and
# an empty package status): the machine's own packages and architectures
# stay as they are.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/checks/builds.bash
# The golden flights: the project's copy once it has one.
golden=${FLYOVER_GOLDEN:-tests/fixtures/golden}
[[ -n ${FLYOVER_GOLDEN:-} || -d $golden ]] || golden=/work/shared/golden
flights=(idle n1-chaos n5-break n7-low idle-seed1 idle-seed305419896)
worlds=tests/fixtures/worlds
# Debian's names of the architectures, and the libraries the build links.
declare -A debian=([aarch64]=arm64 [s390x]=s390x)
libraries=(zlib1g zlib1g-dev libpng16-16 libpng-dev libgif7 libgif-dev libgtest-dev libgmock-dev)

architectures=("$@")
[[ ${#architectures[@]} -gt 0 ]] || architectures=(aarch64 s390x)
for arch in "${architectures[@]}"; do
  [[ -n ${debian[$arch]:-} ]] || { echo "cross: no architecture $arch (aarch64, s390x)" >&2; exit 2; }
done
for flight in "${flights[@]}"; do
  [[ -f $golden/$flight.flight && -f $golden/$flight.trace ]] ||
    { echo "cross: no golden flight $golden/$flight" >&2; exit 1; }
done
scripts/setup.sh cross
jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The libraries of architecture $1 unpacked into folder $2, once for a list.
fetch_sysroot() {
  local arch=$1 root=$2 apt=$2.apt
  local want="${libraries[*]}"
  [[ -f $root/.libraries && $(cat "$root/.libraries") == "$want" ]] && return
  rm -rf "$root" "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs" "$root"
  : >"$apt/status"
  local options=(-qq -o "APT::Architecture=$arch" -o "APT::Architectures=$arch"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
    -o "Dir::Cache=$apt/cache" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root -o Debug::NoLocking=1)
  apt-get "${options[@]}" update
  (cd "$apt/debs" && apt-get "${options[@]}" download "${libraries[@]}")
  local deb link target
  for deb in "$apt"/debs/*.deb; do dpkg -x "$deb" "$root"; done
  # Links that name an absolute path point into the sysroot instead.
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    [[ $target == /* ]] && ln -sfn "$root$target" "$link"
  done < <(find "$root" -type l -print0)
  rm -rf "$apt"
  echo "$want" >"$root/.libraries"
}

failed=0
compared=0
for arch in "${architectures[@]}"; do
  build=$PWD/build/cross/$arch
  fetch_sysroot "${debian[$arch]}" "$build/sysroot"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$arch-linux-gnu.cmake" \
    -DFLYOVER_SYSROOT="$build/sysroot" "${launcher[@]}" \
    -DFLYOVER_WINDOW=OFF -DFLYOVER_FILM=OFF -DFLYOVER_BENCHMARKS=OFF -DFLYOVER_TESTS=ON >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  # As the toolchain file runs the unit tests.
  triple=$arch-linux-gnu
  emulator=(qemu-"$arch" -L /usr/"$triple"
    -E LD_LIBRARY_PATH="$build/sysroot/lib/$triple:$build/sysroot/usr/lib/$triple")

  # The end-to-end tests run the program itself, not through the emulator.
  if ! ctest --test-dir "$build" -E '^cli\.' -j "$jobs" --no-tests=error --output-on-failure \
    >"$build/unit-tests.log" 2>&1; then
    echo "cross: $arch: unit tests failed:" >&2
    grep -E 'Failed|\*\*\*|FAILED' "$build/unit-tests.log" | head -20 >&2 || true
    failed=1
  fi
  echo "cross: $arch: $(grep -E 'tests passed' "$build/unit-tests.log" || echo "no tests ran")"

  # Each golden flight, and the flight over other worlds as seed-N.
  seeds=()
  for pinned in "$worlds"/seed-*.trace; do seeds+=("$(basename "$pinned" .trace)"); done
  for flight in "${flights[@]}" "${seeds[@]}"; do
    trace=$build/$flight.trace
    script=$golden/$flight.flight expected=$golden/$flight.trace world=$(world_of "$flight")
    if [[ $flight == seed-* ]]; then
      script=$worlds/input.flight expected=$worlds/$flight.trace world="--seed ${flight#seed-}"
    fi
    lines=$(wc -l <"$expected")
    status=0
    # shellcheck disable=SC2086 # the world's options, word by word
    "${emulator[@]}" "$build/flyover" --headless --fps 0 --script "$script" $world \
      --trace "$trace" >/dev/null || status=$?
    if [[ $status -ne 0 ]]; then
      echo "cross: $arch: the $flight flight ended with exit code $status" >&2
      failed=1
      continue
    fi
    compared=$((compared + lines))
    if cmp -s "$expected" "$trace"; then
      echo "cross: $arch: $flight, $lines trace lines, the expected ones"
    else
      echo "cross: $arch: the trace of the $flight flight differs from $expected:" >&2
      diff "$expected" "$trace" | head -5 >&2 || true
      failed=1
    fi
  done
done
echo "cross: $compared trace lines compared, $((${#flights[@]} + ${#seeds[@]})) flights on" \
  "${#architectures[@]} architectures"
exit "$failed"
