#!/usr/bin/env bash
# Installs the Debian packages that flyover needs and are missing.
#   scripts/setup.sh          what building and flying need
#   scripts/setup.sh test     also what the test suite needs
# Works as root; otherwise uses sudo.
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev zlib1g-dev libpng-dev libgif-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libgl1-mesa-dri libegl-mesa0)
if [[ "${1:-}" == test ]]; then
  packages+=(xvfb xdotool x11-apps imagemagick clang libclang-rt-14-dev valgrind tmux)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
