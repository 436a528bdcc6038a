#!/usr/bin/env bash
# The Win32 window's figures under Wine: morvane-bench-window.exe, cross-built for x64 into
# build/bench-windows, run once on the lists in DIR in a Wine of its own, on a display of its own
# (Xvfb, no window manager, as in the Windows test stage). Prints what the program prints; fails
# with a reason where mingw-w64, Wine or Xvfb is missing.
#   bench/windows.sh [--no-lists] DIR
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in x86_64-w64-mingw32-g++-posix wine Xvfb; do
    command -v "$tool" >/dev/null || { echo "no $tool here" >&2; exit 1; }
done
build=build/bench-windows
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target morvane-bench-window >/dev/null

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
unset WAYLAND_DISPLAY
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WINEPREFIX/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$WINEPREFIX/display" ] && break; sleep 0.1; done
[ -s "$WINEPREFIX/display" ] || { echo "Xvfb did not start within 20 s" >&2; exit 1; }
DISPLAY=:$(cat "$WINEPREFIX/display")
export DISPLAY
wine wineboot --init >/dev/null 2>&1
# Without a window manager Wine would wait for one at every window it hides.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
args=("$@")
args[-1]=$(winepath -w "${args[-1]}")
wine "$build/bench/morvane-bench-window.exe" "${args[@]}" | tr -d '\r'
