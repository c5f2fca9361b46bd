#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the unit
# and end-to-end tests of the Release build, then every check in
# scripts/checks/ in name order (each one a script that exits non-zero on a
# finding). Every check runs, whatever failed before it; a passing step
# prints one line, a failing one its whole output. The last line is the
# verdict: "N passed, M failed", naming what failed; the exit code is 1 when
# anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
passed=0
failed=()

# step NAME COMMAND...: runs COMMAND as one step of the verdict.
step() {
  local name=$1 log
  shift
  log="$logs/$(echo "$name" | tr '/ ' '__').log"
  local start=$SECONDS
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok    $name ($((SECONDS - start)) s)"
    return 0
  fi
  failed+=("$name")
  echo "FAIL  $name ($((SECONDS - start)) s):"
  sed 's/^/      /' "$log"
  return 1
}

build() {
  scripts/setup.sh test &&
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFLYOVER_TESTS=ON \
      -DFLYOVER_BENCHMARKS=ON &&
    cmake --build build/release -j "$jobs"
}

# The build is no test of its own: it counts only when it fails.
if step build build && passed=$((passed - 1)); then
  # Each test of CTest counts on its own; a failed one shows its output.
  ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs" \
    >"$logs/ctest.log" 2>&1
  ctest_code=$?
  tests=$(grep -c '^ *[0-9]*/[0-9]* Test *#' "$logs/ctest.log" || true)
  ctest_failed=()
  while read -r name; do
    [[ -n $name ]] && ctest_failed+=("$name")
  done < <(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$logs/ctest.log")
  if ((ctest_code != 0 && ${#ctest_failed[@]} == 0)); then
    ctest_failed=("ctest")  # it failed before it ran any test
  fi
  passed=$((passed + tests - ${#ctest_failed[@]}))
  if ((${#ctest_failed[@]} == 0)); then
    echo "ok    ctest: $tests tests"
  else
    echo "FAIL  ctest: ${#ctest_failed[@]} of $tests tests failed:"
    grep -v -E '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed |Start +[0-9]+: )' "$logs/ctest.log" |
      sed 's/^/      /'
    failed+=("${ctest_failed[@]}")
  fi
fi

for check in scripts/checks/*.sh; do
  [[ -e "$check" ]] || continue
  step "$check" bash "$check"
done

if ((${#failed[@]} == 0)); then
  echo "$passed passed, 0 failed"
  exit 0
fi
echo "$passed passed, ${#failed[@]} failed: ${failed[*]}"
exit 1
