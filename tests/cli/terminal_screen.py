"""Checks a terminal screen captured with `tmux capture-pane -e -p -N`.

  terminal_screen.py frame FILE FRAMES [LAST]
      the screen equals, cell for cell, one of the pictures in FRAMES (the
      output of flyover_terminal_frames at the terminal's size and colour
      depth) up to frame LAST, but for 24-bit cells left from earlier
      frames; prints the number of that frame
  terminal_screen.py layout FILE FRAMES
      the picture covers exactly the cells it covers in the first screen of
      FRAMES: the layout at that size, whatever the frame
  terminal_screen.py text FILE
      text only: no colour left set anywhere
  terminal_screen.py same FILE FILE
      the two screens show the same pixels in every cell, whichever of
      the ways to write a cell each took
  terminal_screen.py still FILE FILE
      the two pictures are alike but for their middle third, where the
      ball hovers and bobs: the camera stands still

Prints one line for each thing wrong and exits 1 if there was any.
"""
import re
import sys

UPPER, LOWER = "\u2580", "\u2584"


def cells(text):
    """Rows of (character, foreground, background); a colour is '#RRGGBB',
    '@N' (xterm-256) or None, as flyover_terminal_frames names them."""
    rows = []
    fg = bg = None
    for line in text.split("\n"):
        row = []
        k = 0
        while k < len(line):
            match = re.match(r"\x1b\[([0-9;]*)m", line[k:])
            if not match:
                row.append((line[k], fg, bg))
                k += 1
                continue
            k += match.end()
            values = [int(v) if v else 0 for v in match.group(1).split(";")]
            v = 0
            while v < len(values):
                code = values[v]
                if code == 0:
                    fg = bg = None
                elif code in (38, 48):
                    if values[v + 1] == 2:
                        colour = "#%02X%02X%02X" % tuple(values[v + 2:v + 5])
                        v += 4
                    else:
                        colour = f"@{values[v + 2]}"
                        v += 2
                    if code == 38:
                        fg = colour
                    else:
                        bg = colour
                elif code == 39:
                    fg = None
                elif code == 49:
                    bg = None
                v += 1
        rows.append(row)
    return rows


def halves(cell):
    """The colours of the upper and lower pixel of a cell, None when unlit."""
    char, fg, bg = cell
    if char == UPPER:
        return fg, bg
    if char == LOWER:
        return bg, fg
    return (bg, bg) if char == " " else (None, None)


def canonical(rows, columns, rows_wanted):
    """The screen as flyover_terminal_frames writes one: rows joined by '|',
    cells by ' ', each "UPPER,LOWER" ('-' where no colour is set)."""
    lines = []
    for y in range(rows_wanted):
        row = rows[y] if y < len(rows) else []
        names = []
        for x in range(columns):
            cell = row[x] if x < len(row) else (" ", None, None)
            if cell[0] not in (" ", UPPER, LOWER):
                names.append("?" + cell[0])
                continue
            names.append(",".join(c or "-" for c in halves(cell)))
        lines.append(" ".join(names))
    return "|".join(lines)


def read_frames(path):
    """The tolerance, and (frame number, screen) of each frame in FRAMES."""
    frames = open(path, encoding="ascii")
    tolerance = int(frames.readline().split()[1])

    def each():
        with frames:
            for line in frames:
                number, screen = line.rstrip("\n").split(":", 1)
                yield int(number), screen
    return tolerance, each()


def alike(shown, drawn, tolerance):
    """Whether a 24-bit cell shown so may stay when one drawn so comes."""
    for a, b in zip(shown.split(","), drawn.split(",")):
        if a == b:
            continue
        if not (a.startswith("#") and b.startswith("#")):
            return False
        if any(abs(int(a[k:k + 2], 16) - int(b[k:k + 2], 16)) > tolerance for k in (1, 3, 5)):
            return False
    return True


def check_frame(rows, frames_path, last=None):
    """Empty and the frame number, or what differs from the nearest frame.

    The screen shows frame m when each cell is that cell of frame m or, in
    24-bit colour, that cell of an earlier frame still alike to frame m's:
    the terminal is given only the cells that changed visibly, and frames it
    was too busy to take are never drawn at all."""
    tolerance, frames = read_frames(frames_path)
    nearest = found_screen = found = columns = None
    for number, screen in frames:
        if last is not None and number > last:
            break
        if found_screen is None:
            size = screen.split("|")
            columns = len(size[0].split(" "))
            found_screen = canonical(rows, columns, len(size))
            found = found_screen.replace("|", " ").split(" ")
            earlier = [False] * len(found)
        if screen == found_screen:
            return [], number
        wanted = screen.replace("|", " ").split(" ")
        differ = [c for c in range(len(found)) if found[c] != wanted[c] and
                  not (earlier[c] and alike(found[c], wanted[c], tolerance))]
        if not differ:
            return [], number
        if nearest is None or len(differ) < len(nearest[1]):
            nearest = (number, [(c % columns, c // columns, found[c], wanted[c]) for c in differ])
        earlier = [e or f == w for e, f, w in zip(earlier, found, wanted)]
    if nearest is None:
        return ["no frames to compare with"], None
    number, differ = nearest
    cells = ", ".join(f"{x},{y} {f} not {w}" for x, y, f, w in differ[:4])
    return [f"equals no frame; nearest is frame {number}, {len(differ)} cells differ ({cells})"], None


def check_layout(rows, frames_path):
    number, screen = next(read_frames(frames_path)[1])
    wanted = [[name != "-,-" for name in row.split(" ")] for row in screen.split("|")]
    found = [[name != "-,-" for name in row.split(" ")]
             for row in canonical(rows, len(wanted[0]), len(wanted)).split("|")]
    for y, (f, w) in enumerate(zip(found, wanted)):
        if f != w:
            return [f"row {y + 1}: picture cells at {[x for x, lit in enumerate(f) if lit][:1]}.."
                    f" not where the layout puts them"]
    return []


def check_text(rows):
    return [f"colour left set in row {y + 1}" for y, row in enumerate(rows)
            if any(fg is not None or bg is not None for _, fg, bg in row)][:1]


def check_still(first, second):
    width = max(len(row) for row in first)
    outer = [x for x in range(width) if not width / 3 <= x < 2 * width / 3]
    for y, (a, b) in enumerate(zip(first, second)):
        if [a[x] for x in outer if x < len(a)] != [b[x] for x in outer if x < len(b)]:
            return [f"the picture changed in row {y + 1}"]
    return []


def check_same(first, second):
    blank = (" ", None, None)
    for y in range(max(len(first), len(second))):
        a = first[y] if y < len(first) else []
        b = second[y] if y < len(second) else []
        for x in range(max(len(a), len(b))):
            p = a[x] if x < len(a) else blank
            q = b[x] if x < len(b) else blank
            drawn = {" ", UPPER, LOWER}
            if halves(p) != halves(q) or ((p[0] not in drawn or q[0] not in drawn) and p != q):
                return [f"row {y + 1}, column {x + 1} differs"]
    return []


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8") as capture:
        rows = cells(capture.read())
    if kind == "frame":
        problems, number = check_frame(rows, sys.argv[3],
                                       int(sys.argv[4]) if len(sys.argv) > 4 else None)
        if number is not None:
            print(number)
    elif kind == "layout":
        problems = check_layout(rows, sys.argv[3])
    elif kind in ("still", "same"):
        with open(sys.argv[3], encoding="utf-8") as capture:
            other = cells(capture.read())
        problems = (check_still if kind == "still" else check_same)(rows, other)
    else:
        problems = check_text(rows)
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
