#!/usr/bin/env bash
# The installed window as a user starts it: the program in a read-only folder, a home of its own,
# a display of its own (Xvfb). It must open without an error report, belong to its desktop entry
# (the entry's StartupWMClass is the class of its WM_CLASS) with an icon of its own
# (_NET_WM_ICON), and a click on the start button must write the pages into
# ~/.local/share/morvane/out.
#   tests/installed_window_test.sh PREFIX
# Exit status 77 (skipped) where Xvfb, xdotool or xprop is missing or no folder can be made
# read-only.
set -euo pipefail
prefix=$1
bin=$prefix/bin
skip() {
    echo "skipped: $*"
    exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v xprop >/dev/null || skip "xprop is not installed"

scratch=$(mktemp -d)
mounted=
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    # The window keeps its program's folder busy until it has ended: waited for before the unmount.
    [ -z "${app:-}" ] || { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; } || true
    [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
    [ -z "$mounted" ] || umount "$bin"
    [ "$(id -u)" -eq 0 ] || chmod u+w "$bin"
    rm -rf "$scratch"
}
trap cleanup EXIT

# Root writes through permission bits: for root the folder becomes a read-only bind mount.
if [ "$(id -u)" -eq 0 ]; then
    mount --bind "$bin" "$bin" 2>/dev/null && mounted=1 && mount -o remount,bind,ro "$bin" 2>/dev/null || true
else
    chmod a-w "$bin"
fi
[ ! -w "$bin" ] || skip "$bin cannot be made read-only"
before=$(ls -A "$bin")

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start within 20 s"; exit 1; }
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
home=$scratch/home
mkdir "$home"
# The tests may run with QT_QPA_PLATFORM=offscreen: this one needs the display.
env -u XDG_DATA_HOME QT_QPA_PLATFORM=xcb HOME="$home" "$bin/morvane" >"$scratch/log" 2>&1 &
app=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Тот кто ищет 666' | head -1) || {
    # The error report comes before the window and holds it back.
    echo "FAIL: the window did not open; open windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | xargs)"
    exit 1
}
if xdotool search --onlyvisible --name '^Morvane$' >/dev/null; then
    echo "FAIL: an error report is shown"
    exit 1
fi
failures=0
# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/io.github.morvane.Morvane.desktop")
if [ -z "$class" ] || [ "$class" != "$entry_class" ]; then
    echo "FAIL: the window's class is '$class', the desktop entry's StartupWMClass '$entry_class'"
    failures=1
fi
# Into a file: xprop draws the icon in text, more than a pipe holds, and a reader that stops at
# the first line would end it by SIGPIPE.
xprop -id "$window" _NET_WM_ICON >"$scratch/icon"
grep -q '^_NET_WM_ICON(CARDINAL) = ' "$scratch/icon" ||
    { echo "FAIL: the window has no icon: $(head -1 "$scratch/icon")"; failures=1; }

# The middle of the start button, in the window's own coordinates.
xdotool mousemove --window "$window" 492 344 click 1
timeout 60 xdotool search --sync --onlyvisible --name '^Поиск завершен$' >/dev/null || {
    echo "FAIL: the run did not end with its closing message; open windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | xargs)"
    exit 1
}

data=$home/.local/share/morvane
for list in fams.txt names.txt otch.txt; do
    cmp -s "$data/$list" "$prefix/share/morvane/samples/$list" || { echo "FAIL: $list is not the sample"; failures=1; }
done
tail -c 16 "$data/out/index.html" | grep -q '</body></html>' || { echo "FAIL: no whole $data/out/index.html"; failures=1; }
[ "$(ls -A "$bin")" = "$before" ] || { echo "FAIL: the program's folder changed"; failures=1; }
[ "$failures" -eq 0 ] && echo "the installed window ran in $data"
exit "$failures"
