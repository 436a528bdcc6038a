#!/usr/bin/env bash
# Makes packaging/windows/morvane.ico, the programs' icon on Windows, from the project's SVG:
# the sizes Explorer, the task bar and the Start menu ask for, the largest stored as PNG.
# Needs librsvg2-bin and icoutils.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 20 24 32 40 48 64 256; do
    rsvg-convert -w "$size" -h "$size" packaging/io.github.morvane.Morvane.svg -o "$work/$size.png"
    pngs+=("$work/$size.png")
done
icotool -c -o packaging/windows/morvane.ico --raw="$work/256.png" "${pngs[@]:0:7}"
