#!/usr/bin/env bash
# What the include check cannot see: a backend that declares a function of
# the core itself ("void RenderFrame(Program&, ...);") includes nothing and
# still links, since the program links every floor. Here the objects of the
# Release build are read instead: no symbol that the hosts' common pieces,
# capture or a backend leave undefined may be one that the core (state,
# world, render, shell) or the enhanced picture defines. Only the entry
# points of host/ bring the two together.
# The check proves itself first: a declared-and-called RenderFrame planted
# among the window's objects must be found.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/checks/builds.bash
build=build/release
lower=(common capture headless terminal window)
upper=(state world render shell enhanced)
for name in "${lower[@]}" "${upper[@]}"; do
  [[ $name == window && ! -f $build/libflyover_window.a ]] && continue
  [[ -f $build/libflyover_$name.a ]] || {
    echo "links: $build/libflyover_$name.a is missing (the Release build must come first)" >&2
    exit 1
  }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the core and the enhanced picture define for others to call: their
# functions and data of external linkage. Weak definitions (inline
# functions, templates) are made by every object that uses them, so they
# say nothing of who reaches whom.
for name in "${upper[@]}"; do
  nm --defined-only --extern-only --format=posix "$build/libflyover_$name.a" 2>/dev/null |
    awk -v floor="$name" 'NF >= 2 && $2 ~ /^[TDBR]$/ { print $1, floor }'
done | sort -u -k1,1 >"$work/upper"

# check NAME OBJECTS...: fails, naming each symbol, when the objects leave
# undefined a symbol of the core or the enhanced picture.
check() {
  local name=$1
  shift
  nm --undefined-only --format=posix "$@" 2>/dev/null | awk 'NF >= 2 && $2 == "U" { print $1 }' |
    sort -u >"$work/undefined"
  join "$work/undefined" "$work/upper" >"$work/found" || true
  [[ -s $work/found ]] || return 0
  while read -r symbol floor; do
    echo "links: $name calls $(c++filt "$symbol"), which $floor/ defines" >&2
  done <"$work/found"
  return 1
}

self_test() {
  local planted=$build/libflyover_terminal.a
  [[ -f $build/libflyover_window.a ]] && planted=$build/libflyover_window.a
  cat >"$work/Planted.cpp" <<'EOF'
#include <cstdint>
struct Program;
void RenderFrame(Program& P, std::int32_t PosX, std::int32_t PosY, std::int16_t Heading);
void Planted(Program& P) { RenderFrame(P, 0, 0, 0); }
EOF
  "${CXX:-c++}" -std=c++20 -c "$work/Planted.cpp" -o "$work/Planted.o"
  if check "a backend (planted)" "$planted" "$work/Planted.o" 2>/dev/null; then
    echo "links: self-test: a declared RenderFrame called from $planted was not found" >&2
    exit 1
  fi
  echo "links: self-test: the planted call of RenderFrame was found"
}

self_test

failed=0
checked=0
for name in "${lower[@]}"; do
  [[ -f $build/libflyover_$name.a ]] || continue
  check "$name" "$build/libflyover_$name.a" || failed=1
  checked=$((checked + 1))
done
[[ $failed -eq 0 ]] || exit 1
echo "links: $checked libraries below the entry points call nothing of the core or the enhanced" \
  "picture ($(wc -l <"$work/upper") symbols)"
