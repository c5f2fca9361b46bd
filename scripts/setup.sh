#!/usr/bin/env bash
# Installs the Debian packages that flyover needs and are missing.
#   scripts/setup.sh          what building and flying need (packages/build.txt)
#   scripts/setup.sh test     also what the tests need (packages/*.txt)
#   scripts/setup.sh NAME     what one list needs (packages/NAME.txt)
# Works as root; otherwise uses sudo.
set -euo pipefail
here=$(dirname "$0")

lists=("$here/packages/build.txt")
[[ "${1:-}" == test ]] && lists=("$here"/packages/*.txt)
if [[ -n "${1:-}" && "$1" != test ]]; then
  lists=("$here/packages/$1.txt")
  [[ -f "${lists[0]}" ]] || { echo "setup.sh: no package list ${lists[0]}" >&2; exit 2; }
fi
mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "${lists[@]}" | sort -u)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
# Another installation running at the same time is waited for, not a failure.
wait_lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${wait_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}" >&2
