#!/usr/bin/env python3
"""Writes lists/letter_pairs.cpp: how often each Russian letter follows another (or starts or
ends a word) in real names, the model the encoding of a list is told by.

Usage: scripts/letter_pairs.py [FOLDER...]   (default: bench/data/names-ru)
Every *.txt under the folders is read as Windows-1251, one name a line. Letters are folded to
small ones and ё to е, so that capitals, small letters and Caps Lock read alike; anything that
is no Russian letter ends a word. The costs are -ln P(next | letter) in sixteenths of a nat,
add-half smoothed, so that a pair never seen is unlikely but not impossible.
"""
import math
import pathlib
import sys

LETTERS = "абвгдежзийклмнопрстуфхцчшщъыьэюя"
BOUNDARY = 0  # the state before a word and after it
STATES = 1 + len(LETTERS)
SCALE = 16
SMOOTHING = 0.5


def state(character):
    folded = character.lower().replace("ё", "е")
    at = LETTERS.find(folded)
    return BOUNDARY if at < 0 or len(folded) != 1 else at + 1


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    folders = [pathlib.Path(f) for f in sys.argv[1:]] or [root / "bench" / "data" / "names-ru"]
    files = sorted(p for folder in folders for p in folder.rglob("*.txt"))
    counts = [[0] * STATES for _ in range(STATES)]
    pairs = 0
    for path in files:
        for line in path.read_bytes().decode("cp1251").splitlines():
            previous = BOUNDARY
            for character in line + "\n":
                current = state(character)
                if previous != BOUNDARY or current != BOUNDARY:
                    counts[previous][current] += 1
                    pairs += 1
                previous = current
    costs = []
    for first in range(STATES):
        # After a boundary comes a letter: boundary to boundary is no pair.
        nexts = [s for s in range(STATES) if first != BOUNDARY or s != BOUNDARY]
        total = sum(counts[first][s] for s in nexts) + SMOOTHING * len(nexts)
        costs.append([0 if s not in nexts else
                      min(255, round(-math.log((counts[first][s] + SMOOTHING) / total) * SCALE))
                      for s in range(STATES)])
    rows = ",\n".join("    {" + ", ".join(f"{c:3d}" for c in row) + "}" for row in costs)
    names = ", ".join(str(f.resolve().relative_to(root)) if f.resolve().is_relative_to(root) else str(f) for f in folders)
    out = root / "lists" / "letter_pairs.cpp"
    out.write_text(
        f"// Written by scripts/letter_pairs.py from the {pairs} letter pairs of the names in\n"
        f"// {names}; run it again to rebuild.\n\n"
        '#include "lists/letter_pairs.h"\n\n'
        "namespace morvane {\n\n"
        "const LetterPairCosts kLetterPairCosts = {{\n" + rows + ",\n}};\n\n"
        "} // namespace morvane\n",
        encoding="utf-8")
    print(f"{out}: {pairs} pairs from {len(files)} files")


if __name__ == "__main__":
    main()
