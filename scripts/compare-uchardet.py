#!/usr/bin/env python3
"""Compares the encoding morvane-cli reads a list as with uchardet's guess, over the real name
lists and the samples saved in every encoding and letter case, whole and cut to their first
1-3 entries, and prints how often each is right and every kind of disagreement.

    scripts/compare-uchardet.py MORVANE_CLI [LIST ...]

The lists (Windows-1251) default to the samples and ../shared/data/names-ru. uchardet comes from
Debian's uchardet package; it is a yardstick only, the program does not use it.
"""

import collections
import pathlib
import re
import subprocess
import sys
import tempfile

ENCODINGS = {
    # what the file is saved as: (Python codec, morvane-cli's name, uchardet's names)
    "Windows-1251": ("cp1251", "Windows-1251", {"WINDOWS-1251"}),
    "UTF-8": ("utf-8", "UTF-8", {"UTF-8"}),
    "UTF-8 with a mark": ("utf-8-sig", "UTF-8", {"UTF-8"}),
    "UTF-16LE with a mark": ("utf-16", "UTF-16LE", {"UTF-16", "UTF-16LE"}),
    "UTF-16BE with a mark": ("utf-16-be", "UTF-16BE", {"UTF-16", "UTF-16BE"}),
    "UTF-16LE": ("utf-16-le", "UTF-16LE", {"UTF-16LE"}),
    "KOI8-R": ("koi8_r", "KOI8-R", {"KOI8-R"}),
    "CP866": ("cp866", "CP866", {"IBM866"}),
}

CASES = {
    "as written": lambda s: s,
    "capitals": str.upper,
    "small letters": str.lower,
    "Caps Lock": str.swapcase,
    "mixed": lambda s: "".join(c.upper() if i % 2 else c.lower() for i, c in enumerate(s)),
}


def save(text, encoding):
    codec = ENCODINGS[encoding][0]
    data = text.encode(codec)
    return b"\xfe\xff" + data if encoding == "UTF-16BE with a mark" else data


def morvane_reads(cli, folder):
    out = subprocess.run([cli, "--check", "-d", folder], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("fams.txt: read as "):
            return re.split("[,:]", line.removeprefix("fams.txt: read as "))[0]
    return "refused"


def uchardet_reads(path):
    return subprocess.run(["uchardet", path], capture_output=True, text=True).stdout.strip().upper()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cli = sys.argv[1]
    root = pathlib.Path(__file__).resolve().parent.parent
    lists = [pathlib.Path(p) for p in sys.argv[2:]] or sorted(
        [*root.glob("samples/*.txt"), *root.parent.glob("shared/data/names-ru/*/*.txt")])

    right = collections.Counter()
    total = collections.Counter()
    disagreements = collections.Counter()
    with tempfile.TemporaryDirectory() as folder:
        fams = pathlib.Path(folder, "fams.txt")
        for name in ("names.txt", "otch.txt"):
            pathlib.Path(folder, name).write_bytes(b"")
        for path in lists:
            entries = path.read_bytes().decode("cp1251").split("\r\n")
            for length in ("whole", 1, 2, 3):
                kept = entries if length == "whole" else entries[:length]
                size = "whole" if length == "whole" else "short"
                for case, fold in CASES.items():
                    text = fold("\r\n".join(kept))
                    for encoding, (_, ours, theirs) in ENCODINGS.items():
                        fams.write_bytes(save(text, encoding))
                        morvane = morvane_reads(cli, folder)
                        guess = uchardet_reads(fams)
                        key = (size, encoding)
                        total[key] += 1
                        right[key, "morvane"] += morvane == ours
                        right[key, "uchardet"] += guess in theirs
                        if morvane != ours or guess not in theirs:
                            disagreements[size, encoding, case, morvane, guess] += 1

    print(f"{'lists':6} {'saved as':22} {'files':>5} {'morvane':>8} {'uchardet':>8}")
    for size, encoding in sorted(total):
        key = (size, encoding)
        print(f"{size:6} {encoding:22} {total[key]:5} {right[key, 'morvane']:8} {right[key, 'uchardet']:8}")
    print("\nWhere either is wrong: lists, saved as, letter case -> morvane-cli / uchardet (files)")
    for (size, encoding, case, morvane, guess), count in sorted(disagreements.items()):
        print(f"  {size}, {encoding}, {case} -> {morvane} / {guess or 'nothing'} ({count})")


if __name__ == "__main__":
    main()
