# Sourced by the checks that use what an earlier step built.
# require_built NAME WHAT PROGRAM...: fails, naming the check, unless every
# PROGRAM has been built; WHAT says which step builds them.
require_built() {
  local name=$1 what=$2 program
  shift 2
  for program in "$@"; do
    if [[ ! -x $program ]]; then
      echo "$name: $program is missing ($what must come first)" >&2
      exit 1
    fi
  done
}

# world_of NAME: the options of the world a golden flight flies over, for
# NAME-seedN the world of seed N, for the others none (the original world).
world_of() {
  [[ $1 =~ -seed([0-9]+)$ ]] && echo "--seed ${BASH_REMATCH[1]}"
  return 0
}
