#!/usr/bin/env bash
# Takes the pictures of the window in docs/ on a display of its own (Xvfb, no window manager):
# docs/window.png after a run on the sample lists with its closing message, and
# docs/window-running.png during one (the program held still by SIGSTOP while it is taken).
# Needs xvfb, xdotool, x11-apps (xwd), x11-utils (xwininfo) and netpbm.
#   scripts/screenshots.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
scratch=$(mktemp -d)
trap 'kill "${app:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$scratch/display")
export DISPLAY

# The window where it stands at every start, 284, 214, with its client area of 730 × 399, and
# the message box MESSAGE_WINDOW, if given, over it: Xvfb's root shows no box drawn without a
# window manager, so it is taken by itself and pasted in where it stands.
shoot() {
    xwd -root -silent | xwdtopnm 2>/dev/null >"$scratch/root.pnm"
    if [ -n "${2:-}" ]; then
        xwd -id "$2" -silent | xwdtopnm 2>/dev/null >"$scratch/box.pnm"
        read -r x y < <(xwininfo -id "$2" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
        pnmpaste "$scratch/box.pnm" "$x" "$y" "$scratch/root.pnm" >"$scratch/both.pnm"
        mv "$scratch/both.pnm" "$scratch/root.pnm"
    fi
    pnmcut -left 284 -top 214 -width 730 -height 399 "$scratch/root.pnm" | pnmtopng >"$1"
}

# A portable copy, so that the run writes beside it and not into the build.
cp "$build/bin/morvane" samples/*.txt "$scratch/"
start() {
    rm -rf "$scratch/out"
    QT_QPA_PLATFORM=xcb "$scratch/morvane" >/dev/null 2>&1 &
    app=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Тот кто ищет 666' | head -1)
    xdotool mousemove --window "$window" 492 344 click 1
}

start
box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Поиск завершен$' | head -1)
sleep 2 # the box's first paint, on a busy machine
shoot docs/window.png "$box"
kill "$app"; wait "$app" 2>/dev/null || true

start
# Part of the way: the surnames in И are being searched.
while [ ! -e "$scratch/out/fam_nam_sur_200.html" ]; do sleep 0.01; done
kill -STOP "$app"
shoot docs/window-running.png
kill -CONT "$app"; kill "$app"; wait "$app" 2>/dev/null || true
echo "docs/window.png and docs/window-running.png taken"
