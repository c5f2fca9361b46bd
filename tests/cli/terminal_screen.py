"""Checks a terminal screen captured with `tmux capture-pane -e -p`.

  terminal_screen.py picture FILE COLUMNS ROWS
      the fly-over's picture: many colours, a 4:3 box filling the terminal
      one way and centred the other, the caption lit in its bottom-right
      corner
  terminal_screen.py text FILE
      text only: no colour left set anywhere
  terminal_screen.py still FILE FILE
      the two pictures are alike but for their middle third, where the
      ball hovers and bobs: the camera stands still

Prints one line for each thing wrong and exits 1 if there was any.
"""
import re
import sys

UPPER, LOWER = "\u2580", "\u2584"


def xterm_colour(n):
    if n < 16:
        return None  # never used by the picture
    if n < 232:
        levels = [0, 95, 135, 175, 215, 255]
        n -= 16
        return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    grey = 8 + 10 * (n - 232)
    return (grey, grey, grey)


def cells(text):
    """Rows of (character, foreground, background); colours are RGB or None."""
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
                        colour = tuple(values[v + 2:v + 5])
                        v += 4
                    else:
                        colour = xterm_colour(values[v + 2])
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


def brightness(colour):
    return sum(colour) / 3


def check_picture(rows, columns, rows_wanted):
    problems = []
    lit = [(x, y) for y, row in enumerate(rows) for x, cell in enumerate(row)
           if halves(cell)[0] is not None]
    if not lit:
        return ["no picture on the screen"]
    colours = {c for row in rows for cell in row for c in halves(cell) if c is not None}
    if len(colours) < 16:
        problems.append(f"only {len(colours)} colours in the picture")
    left, right = min(x for x, _ in lit), max(x for x, _ in lit)
    top, bottom = min(y for _, y in lit), max(y for _, y in lit)
    width, height = right - left + 1, bottom - top + 1
    if len(lit) != width * height:
        problems.append(f"the picture is not a full box: {len(lit)} cells in {width}x{height}")
    shape = width / (2 * height)
    if abs(shape - 4 / 3) > 0.04:
        problems.append(f"picture of {width}x{height} cells has shape {shape:.3f}, not 4:3")
    if width != columns and height != rows_wanted:
        problems.append(f"picture of {width}x{height} cells does not fill {columns}x{rows_wanted}")
    if abs(left - (columns - right - 1)) > 1 or abs(top - (rows_wanted - bottom - 1)) > 1:
        problems.append(f"picture at {left},{top} to {right},{bottom} is not centred")
    # The caption covers the bottom-right 32 x 8 of the 320 x 200 pixels; it
    # is compared with the 32 x 8 beside it, where the ground is much alike.
    first_column = left + width * 288 // 320
    beside_column = left + width * 256 // 320
    pixel_rows = range(2 * height * 192 // 200, 2 * height)

    def row_brightness(columns_range):
        values = [brightness(halves(rows[top + p // 2][x])[p % 2])
                  for p in pixel_rows for x in columns_range]
        return sum(values) / len(values)

    caption = row_brightness(range(first_column, right + 1))
    beside = row_brightness(range(beside_column, first_column - 1))
    if caption < beside + 12:
        problems.append(f"caption cells not lit: brightness {caption:.0f} beside {beside:.0f}")
    return problems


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


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8") as capture:
        rows = cells(capture.read())
    if kind == "picture":
        problems = check_picture(rows, int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "still":
        with open(sys.argv[3], encoding="utf-8") as capture:
            problems = check_still(rows, cells(capture.read()))
    else:
        problems = check_text(rows)
    for problem in problems:
        print(f"{path}: {problem}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
