#!/usr/bin/env bash
# The Debian package: built in a fresh folder by scripts/package.sh, linted
# (lintian without errors or warnings, desktop-file-validate and appstreamcli
# without findings, also on the installed tree), and unpacked into a scratch
# root, where the program must show its version, fly the reference flight's
# first 50 frames to the same trace, have its man page found by man-db and
# its options completed by bash. Apt must be able to install it here. The
# scratch root is removed.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$PWD/build/package-check
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "40-package: $*" >&2
  exit 1
}

deb=$(scripts/package.sh "$work/build" 2>"$work/package.log") ||
  { cat "$work/package.log" >&2; fail "scripts/package.sh failed"; }
echo "package: $deb"
echo "lintian:"
lintian --fail-on error,warning --pedantic "$deb" || fail "lintian has findings in $deb"

root=$work/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
[[ $(basename "$desktop" .desktop) == $(basename "$metainfo" .metainfo.xml) ]] ||
  fail "the desktop entry $desktop is not named as the metainfo $metainfo"
findings=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $findings"
[[ -z $findings ]] || fail "desktop-file-validate: $findings"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate failed"
# The metainfo's launchable is the entry installed beside it; the tree as a
# whole (metainfo, entry and icons together) validates without a warning.
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[[ $launchable == $(basename "$desktop") ]] ||
  fail "the metainfo launches '$launchable', not the installed $(basename "$desktop")"
[[ $(sed -n 's/^StartupWMClass=//p' "$desktop") == $(basename "$desktop" .desktop) ]] ||
  fail "$desktop: StartupWMClass is not its desktop id"
tree=$(appstreamcli validate-tree --no-net --pedantic "$root/usr" 2>&1) ||
  fail "appstreamcli validate-tree: $tree"
! grep -q '^ *[EW]:' <<<"$tree" || fail "appstreamcli validate-tree: $tree"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
  "$root/usr/share/xscreensaver/config/flyover.xml" || fail "the xscreensaver entry is no XML"
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/flyover.png
  [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] || fail "$icon is not $size x $size"
done

flyover=$root/usr/games/flyover
[[ $("$flyover" --version) == "flyover $version" ]] || fail "--version does not say $version"
"$flyover" --headless --frames 50 --trace - >"$work/trace"
diff <(head -n 50 tests/fixtures/golden/idle.trace | sed '1s/^/............/') "$work/trace" ||
  fail "the packaged program's flight differs from tests/fixtures/golden/idle.trace"

# The installed README shows its pictures: each is where its link points.
for picture in $(grep -o 'docs/[A-Za-z0-9_.-]*\.\(png\|jpg\|gif\)' README.md | sort -u); do
  [[ -f $root/usr/share/doc/flyover/$picture ]] || fail "README's $picture is not installed beside it"
done

page=$(MANPATH=$root/usr/share/man man -w flyover) || fail "man -w does not find flyover"
[[ $page == "$root/usr/share/man/man6/flyover.6.gz" ]] || fail "man -w found $page"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the man page renders with warnings: $warnings"

mkdir -p "$work/completion/maps"
touch "$work/completion/mine.flight"
complete_line() {
  (cd "$work/completion" && bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=(flyover "$@"); COMP_CWORD=$#
    COMP_LINE="flyover $*"; COMP_POINT=${#COMP_LINE}
    _flyover flyover "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' \
    "$root/usr/share/bash-completion/completions/flyover" "$@")
}
for case in "--scr|--screenshot --screenshot-dir --script" "--script mi|mine.flight" \
  "--png m|maps" "--trace |- maps mine.flight" "--fps |" "--colours |24bit 256" \
  "--autopilot-s|--autopilot-seed" "--enhanced --scr|--screenshot --screenshot-dir --script" \
  "--enhanced=|"; do
  words=${case%|*} expected=${case#*|}
  read -ra split <<<"$words"
  [[ $words == *" " ]] && split+=("")
  got=$(complete_line "${split[@]}")
  [[ $got == "$expected" ]] || fail "completing 'flyover $words' gave '$got', not '$expected'"
done

apt-get --simulate install "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt cannot install $deb"; }
rm -rf "$root"
echo "40-package: $deb built, linted, flown from a scratch root"
