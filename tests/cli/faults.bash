# Shared by the faults-*.sh tests, on top of lib.sh: each case runs the
# program with its output in $work/out and $work/err and its exit code in
# $code, then `check` compares all three with what the case expects, byte for
# byte.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/signals.bash"

# check WHAT CODE OUT ERR: OUT and ERR are printf %b texts (\r\n allowed).
check() {
  local what=$1 want_code=$2
  printf '%b' "$3" >"$work/want-out"
  printf '%b' "$4" >"$work/want-err"
  local wrong=()
  [[ "$code" == "$want_code" ]] || wrong+=("exit code $code, expected $want_code")
  cmp -s "$work/out" "$work/want-out" || wrong+=("standard output $(od -An -c "$work/out" | head -3)")
  cmp -s "$work/err" "$work/want-err" || wrong+=("standard error $(od -An -c "$work/err" | head -3)")
  if ((${#wrong[@]})); then
    fail "$what: $(printf '\n  %s' "${wrong[@]}")"
  else
    echo "ok   $what"
  fi
}

# attempt ARGS...: the program with standard output and error captured.
attempt() {
  "$flyover" "$@" >"$work/out" 2>"$work/err" </dev/null
  code=$?
}
