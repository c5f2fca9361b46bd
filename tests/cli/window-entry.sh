#!/usr/bin/env bash
# The window names the desktop entry the build installs: its WM_CLASS is the
# entry's desktop id and StartupWMClass, and its icon (_NET_WM_ICON) is the
# entry's 64 x 64 icon, pixel for pixel, so that task bars pair the two.
source "$(dirname "$0")/../window/xvfb.sh"
entry=$(find "$(dirname "$flyover")/share" -name '*.desktop' | head -1)
[[ -f $entry ]] || fail "no desktop entry made beside $flyover"
icon=$(dirname "$0")/../../packaging/icons/flyover-64.png
id=$(basename "$entry" .desktop)
[[ $(sed -n 's/^StartupWMClass=//p' "$entry") == "$id" ]] || fail "$entry: StartupWMClass is not $id"

start_xvfb 1024x768
start_flyover
class=$(xprop -id "$window" WM_CLASS)
[[ $class == "WM_CLASS(STRING) = \"$id\", \"$id\"" ]] || fail "the window's class: $class"
xprop -id "$window" -notype 32c _NET_WM_ICON >"$work/icon.txt"
convert "$icon" -depth 8 rgba:"$work/icon.rgba"
python3 - "$work/icon.txt" "$work/icon.rgba" <<'PY' || fail "the window's icon is not $icon"
import sys
words = open(sys.argv[1]).read().split("=", 1)[1].replace(",", " ").split()
shown = [int(w) for w in words]
rgba = open(sys.argv[2], "rb").read()
want = [64, 64] + [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
                   for i in range(0, len(rgba), 4)]
if shown != want:
    print(f"icon: {shown[:2]} and {len(shown) - 2} pixels, {sum(a != b for a, b in zip(shown, want))} differ", file=sys.stderr)
    sys.exit(1)
PY
xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc: exit code $status"

# A class the user names for SDL wins.
SDL_VIDEO_X11_WMCLASS=mine start_flyover
[[ $(xprop -id "$window" WM_CLASS) == 'WM_CLASS(STRING) = "mine", "mine"' ]] ||
  fail "SDL_VIDEO_X11_WMCLASS=mine: $(xprop -id "$window" WM_CLASS)"
echo "window entry: ok"
