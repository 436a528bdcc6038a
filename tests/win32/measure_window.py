#!/usr/bin/env python3
"""Holds the window on a screenshot to the layout table: where each control draws.

    tests/win32/measure_window.py SCREENSHOT.ppm LEFT TOP

SCREENSHOT is a binary PPM (xwd | xwdtopnm) whose client area starts at LEFT, TOP. The window's
face is the colour that covers most of the client area outside every control. A control's marks
are the pixels of another colour within its rectangle and three pixels around it, leaving out
those of the other controls' rectangles. A list box, the progress bar and a speed button draw
their frames on their edges: their marks span the rectangle exactly. A label, the check box and
the status bar draw on the face: their marks lie within the rectangle. sbCancel lies under
sbStart until a run. Prints each control's rectangle as measured; exits 1 on a mismatch.
"""

import pathlib
import re
import sys
from collections import Counter

MARGIN = 3
FRAMED = {"listBox", "progressBar", "speedButton"}
COVERED = {"sbCancel"}

LAYOUT = pathlib.Path(__file__).resolve().parents[2] / "desktop" / "window_layout.h"
ROW = re.compile(r'\{Control::(\w+), "\w+", ControlKind::(\w+), \{(\d+), (\d+), (\d+), (\d+)\}')
WINDOW = re.compile(r'"Form1",\s*\{\d+, \d+, (\d+), (\d+)\}')


def read_ppm(path):
    data = pathlib.Path(path).read_bytes()
    magic, width, height, maxval, pixels = data.split(maxsplit=4)
    if magic != b"P6" or maxval != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    return int(width), int(height), pixels


def contains(rect, x, y):
    left, top, width, height = rect
    return left <= x < left + width and top <= y < top + height


def within(inner, outer):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def main():
    path, left, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    text = LAYOUT.read_text(encoding="utf-8")
    client_width, client_height = map(int, WINDOW.search(text).groups())
    controls = [(name, kind, tuple(map(int, rect))) for name, kind, *rect in ROW.findall(text)]
    width, height, pixels = read_ppm(path)
    if left + client_width > width or top + client_height > height:
        sys.exit(f"{path}: {width}x{height} holds no client area of {client_width}x{client_height} at {left},{top}")

    def colour(x, y):
        at = ((top + y) * width + left + x) * 3
        return pixels[at:at + 3]

    face = Counter(colour(x, y) for y in range(client_height) for x in range(client_width)
                   if not any(contains(rect, x, y) for _, _, rect in controls)).most_common(1)[0][0]
    failures = 0
    for name, kind, rect in controls:
        if name in COVERED:
            continue
        # A control that lies inside this one (sbCancel in sbStart) is this one's to draw over.
        others = [other for other_name, _, other in controls if other_name != name and not within(other, rect)]
        xs, ys = [], []
        for y in range(max(0, rect[1] - MARGIN), min(client_height, rect[1] + rect[3] + MARGIN)):
            for x in range(max(0, rect[0] - MARGIN), min(client_width, rect[0] + rect[2] + MARGIN)):
                if colour(x, y) != face and not any(contains(other, x, y) for other in others):
                    xs.append(x)
                    ys.append(y)
        measured = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else None
        holds = measured is not None and (measured == rect if kind in FRAMED else within(measured, rect))
        print(f"{'ok' if holds else 'FAIL'} {name}: table {rect}, drawn {measured}"
              f"{'' if kind in FRAMED else ' (within)'}")
        failures += not holds
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
