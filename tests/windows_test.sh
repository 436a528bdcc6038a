#!/usr/bin/env bash
# The Windows stage: the core and morvane-cli cross-built with mingw-w64 into BUILD_DIR and tested
# under a Wine of its own.
#   tests/windows_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
windows=$1
cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DMORVANE_BUILD_APP=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build "$windows"
# A Wine of its own for this run, set up once (about 10 s), headless: no display for its console.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wine wineboot --init >/dev/null 2>&1
ctest --test-dir "$windows" --output-on-failure --timeout 600 -j"$(nproc)"
# The Windows morvane-cli.exe on the fixture, in a folder with a Cyrillic name: the same pages,
# byte for byte, and the summary in UTF-8.
lists="$WINEPREFIX/drive_c/Списки"
mkdir -p "$lists"
cp tests/fixtures/small/*.txt "$lists"
wine "$windows/bin/morvane-cli.exe" --dir 'C:\Списки' >"$lists/summary"
grep -qx 'Найдено соответствий: 4' "$lists/summary"
for page in tests/fixtures/small/expected/*; do
    cmp "$page" "$lists/out/$(basename "$page")"
done
# On a terminal, which Wine makes the program's console, the summary reads in Russian too.
if script -qec true /dev/null >/dev/null 2>&1; then
    script -qec "wine $windows/bin/morvane-cli.exe --dir 'C:\\Списки'" /dev/null | tr -d '\r' >"$lists/console"
    grep -qx 'Найдено соответствий: 4' "$lists/console"
fi
echo "Windows: the tests pass under Wine and morvane-cli.exe writes the expected pages"
