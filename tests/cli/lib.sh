# Helpers for the end-to-end tests: each test script sources this file and
# is run by CTest with the flyover binary as its first argument.
set -uo pipefail
flyover=${1:?usage: $0 FLYOVER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A run that tries the window reads its settings file: the test's own, not
# the user's (a broken one there would add its warning to stderr).
export XDG_CONFIG_HOME=$work/config
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run NAME ARGS...: runs flyover, keeping stdout, stderr and the exit code.
run() {
  local name=$1
  shift
  "$flyover" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.code"
}

expect_code() { [[ $(<"$work/$1.code") == "$2" ]] || fail "$1: exit code $(<"$work/$1.code"), expected $2"; }
expect_out() { [[ $(<"$work/$1.out") == "$2" ]] || fail "$1: stdout '$(<"$work/$1.out")', expected '$2'"; }
expect_err() { [[ $(<"$work/$1.err") == "$2" ]] || fail "$1: stderr '$(<"$work/$1.err")', expected '$2'"; }

finish() {
  if ((failures > 0)); then
    echo "$failures failures" >&2
    exit 1
  fi
  echo "all passed"
}
