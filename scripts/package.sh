#!/usr/bin/env bash
# Builds the Debian package of flyover with CPack: a Release build of the
# program alone, installed under /usr (the program in /usr/games, as Debian
# keeps games), in build/package; prints the path of the .deb. Installs what is missing first (packages/build.txt, package.txt).
# The maintainer is FLYOVER_MAINTAINER ("Name <address>"), else git's user,
# else the author of the last commit.
#   scripts/package.sh [BUILD_FOLDER]     (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
scripts/setup.sh
scripts/setup.sh package

maintainer=${FLYOVER_MAINTAINER:-}
if [[ -z $maintainer ]] && name=$(git config user.name) && email=$(git config user.email); then
  maintainer="$name <$email>"
fi
[[ -n $maintainer ]] || maintainer=$(git log -1 --format='%an <%ae>' 2>/dev/null || true)
if [[ -z $maintainer ]]; then
  echo "package.sh: no maintainer known: set FLYOVER_MAINTAINER=\"Name <address>\"" >&2
  exit 2
fi

# Debian's build flags (hardening included), as a package of the archive gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games \
  -DFLYOVER_TESTS=OFF -DFLYOVER_BENCHMARKS=OFF -DFLYOVER_DEBIAN_PACKAGE=ON \
  "-DFLYOVER_MAINTAINER=$maintainer" "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS" \
  "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
rm -f "$build"/flyover_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/flyover_*.deb
