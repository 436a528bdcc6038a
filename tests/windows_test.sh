#!/usr/bin/env bash
# The Windows stage: the programs cross-built with mingw-w64 for x64 into BUILD_DIR (with their
# tests) and for x86 into BUILD_DIR-i686, then tried under a Wine of its own: the tests headless,
# morvane-cli.exe on the fixture, the Win32 window's tests and the real morvane.exe clicked with
# xdotool on a display of its own (Xvfb).
#   tests/windows_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
windows=$1
windows32=$1-i686
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    "${launcher[@]}"
cmake --build "$windows"
cmake -S . -B "$windows32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
    -DMORVANE_BUILD_TESTS=OFF "${launcher[@]}"
cmake --build "$windows32"
for exe in "$windows"/bin/morvane.exe "$windows32"/bin/morvane.exe; do
    file "$exe" | grep -q '(GUI)' || { echo "FAIL: $exe is no GUI program: $(file "$exe")"; exit 1; }
done

# A Wine of its own for this run, set up once (about 10 s), headless: no display for its console.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    [ -z "${app:-}" ] || kill "$app" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wine wineboot --init >/dev/null 2>&1
# The window's tests need a display; they run on one below.
ctest --test-dir "$windows" --output-on-failure --timeout 600 -j"$(nproc)" -E '^win32_window_test$'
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

# The x86 build runs where a 32-bit Wine can (wine32, and a kernel that runs 32-bit programs).
if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    lists32="$WINEPREFIX/drive_c/x86"
    mkdir -p "$lists32"
    cp tests/fixtures/small/*.txt "$lists32"
    wine "$windows32/bin/morvane-cli.exe" --dir 'C:\x86' >"$lists32/summary"
    for page in tests/fixtures/small/expected/*; do
        cmp "$page" "$lists32/out/$(basename "$page")"
    done
    echo "Windows x86: morvane-cli.exe writes the expected pages under a 32-bit Wine"
else
    echo "Windows x86: built, not run: no 32-bit Wine can run here (wine32 missing, or the kernel runs no 32-bit programs)"
fi

# The window on a display of its own. Without a window manager there, Wine would wait two seconds
# for one at every window it hides or destroys: its windows are left unmanaged.
scratch=$WINEPREFIX/scratch
mkdir -p "$scratch"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start within 20 s"; exit 1; }
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
ctest --test-dir "$windows" --output-on-failure --timeout 600 -R '^win32_window_test$'

# The real morvane.exe as a user runs it: beside the fixture in a plain folder and in one named
# in Cyrillic, the start button clicked with the mouse, the expected pages and the closing message.
readonly client_width=730 client_height=399
for folder in plain 'Окно с пробелом'; do
    dir="$WINEPREFIX/drive_c/$folder"
    mkdir -p "$dir"
    cp "$windows/bin/morvane.exe" tests/fixtures/small/*.txt "$dir"
    (cd "$dir" && exec wine morvane.exe) >/dev/null 2>&1 &
    app=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Тот кто ищет 666' | head -1) || {
        echo "FAIL: the window did not open in $folder"
        exit 1
    }
    if xdotool search --onlyvisible --name '^Morvane$' >/dev/null; then
        echo "FAIL: an error report is shown in $folder"
        exit 1
    fi
    # Wine draws the frame itself: the client area lies inside its borders, below the caption.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    border=$(((WIDTH - client_width) / 2))
    top=$((HEIGHT - client_height - border))
    # The middle of the start button.
    xdotool mousemove $((X + border + 492)) $((Y + top + 344)) click 1
    box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Поиск завершен$' | head -1) || {
        echo "FAIL: the run in $folder did not end with its closing message"
        exit 1
    }
    for page in tests/fixtures/small/expected/*; do
        cmp "$page" "$dir/out/$(basename "$page")"
    done
    xdotool key --window "$box" Return
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=
    wineserver -w
done
echo "Windows: morvane.exe opens, runs from a click and writes the expected pages"
