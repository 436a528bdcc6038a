#!/usr/bin/env bash
# The Windows stage: the programs and their downloads cross-built with mingw-w64 for x64 into
# BUILD_DIR (with their tests) and, while those are tried, for x86 into BUILD_DIR-i686
# (scripts/package-windows.sh). They are tried under a Wine of its own: the tests headless, the
# zip's morvane-cli.exe on the fixture, on a display of its own (Xvfb) the Win32 window's tests,
# the zip's morvane.exe clicked with xdotool, and the installer: installed silently, started from
# its Start-menu shortcut, uninstalled.
#   tests/windows_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
windows=$1
windows32=$1-i686
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# A Wine of its own for this run, headless: no display for its console. It is set up (about 10 s)
# while the x64 programs are built.
WINEPREFIX=$(mktemp -d)
# Its menu builder is off: it would copy the installer's shortcuts into the user's own menus.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
unset DISPLAY WAYLAND_DISPLAY
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    [ -z "${x86_build:-}" ] || kill -- -"$x86_build" 2>/dev/null || true
    rm -f "${x86_log:-}"
    [ -z "${app:-}" ] || kill "$app" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wine wineboot --init >/dev/null 2>&1 &
wineboot=$!
scripts/package-windows.sh --arch x86_64 "$windows" "${launcher[@]}"

# The downloads of both architectures, named with the version and the architecture: each zip
# holds the programs with the samples beside them, the readme and the licence, and nothing else,
# its morvane.exe a GUI program and its morvane-cli.exe a console one of the architecture; the
# installer is a GUI program of the architecture too.
version=$(sed -n 's/^project(Morvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip_holds=$'LICENSE\nREADME.md\nfams.txt\nmorvane-cli.exe\nmorvane.exe\nnames.txt\notch.txt'
check_download() { # TREE ARCH KIND MACHINE, the last two as file(1) names them
    local zip installer=$1/packages/morvane-$version-windows-$2.exe unpacked
    zip=$(realpath "$1/packages/morvane-$version-windows-$2.zip")
    [ "$(cmake -E tar tf "$zip" | sort)" = "$zip_holds" ] || {
        echo "FAIL: $zip holds otherwise:"; cmake -E tar tf "$zip"; exit 1
    }
    unpacked=$(mktemp -d)
    (cd "$unpacked" && cmake -E tar xf "$zip")
    file "$unpacked/morvane.exe" | grep -q "$3 (GUI) $4" || { echo "FAIL: the zip's morvane.exe: $(file "$unpacked/morvane.exe")"; exit 1; }
    file "$unpacked/morvane-cli.exe" | grep -q "$3 (console) $4" || { echo "FAIL: the zip's morvane-cli.exe: $(file "$unpacked/morvane-cli.exe")"; exit 1; }
    rm -rf "$unpacked"
    file "$installer" | grep -q "$3 (GUI) $4" || { echo "FAIL: $installer: $(file "$installer")"; exit 1; }
    # file(1) tells a 32-bit NSIS installer only; both carry the mark of NSIS's data.
    grep -qa NullsoftInst "$installer" || { echo "FAIL: $installer is no NSIS installer"; exit 1; }
}
check_download "$windows" x86_64 'PE32+ executable' x86-64
zip64=$(realpath "$windows/packages/morvane-$version-windows-x86_64.zip")

# The x86 programs and downloads are built while the x64 ones are tried; the build is a process
# group of its own, so that the cleanup can end it whole.
x86_log=$(mktemp)
set -m
scripts/package-windows.sh --arch x86 "$windows" "${launcher[@]}" >"$x86_log" 2>&1 &
x86_build=$!
set +m
wait "$wineboot"
# The window's tests need a display; they run on one below.
ctest --test-dir "$windows" --output-on-failure --timeout 600 -j"$(nproc)" -E '^win32_window_test$'
# A zip unpacked into a fresh folder, the fixture's lists in place of the samples.
unpack_zip() { # ZIP DIR
    mkdir "$2"
    (cd "$2" && cmake -E tar xf "$1")
    cp tests/fixtures/small/*.txt "$2"
}
# The zip's morvane-cli.exe on the fixture, in a folder with a Cyrillic name: the same pages,
# byte for byte, and the summary in UTF-8.
lists="$WINEPREFIX/drive_c/Списки"
unpack_zip "$zip64" "$lists"
wine 'C:\Списки\morvane-cli.exe' --dir 'C:\Списки' >"$lists/summary"
grep -qx 'Найдено соответствий: 4' "$lists/summary"
for page in tests/fixtures/small/expected/*; do
    cmp "$page" "$lists/out/$(basename "$page")"
done
# On a terminal, which Wine makes the program's console, the summary reads in Russian too.
if script -qec true /dev/null >/dev/null 2>&1; then
    script -qec "wine 'C:\\Списки\\morvane-cli.exe' --dir 'C:\\Списки'" /dev/null | tr -d '\r' >"$lists/console"
    grep -qx 'Найдено соответствий: 4' "$lists/console"
fi
echo "Windows: the tests pass under Wine and the zip's morvane-cli.exe writes the expected pages"

wait "$x86_build" || { cat "$x86_log"; echo "FAIL: the x86 build"; exit 1; }
x86_build=
cat "$x86_log"
check_download "$windows32" x86 'PE32 executable' 'Intel 80386'
zip32=$(realpath "$windows32/packages/morvane-$version-windows-x86.zip")
# The x86 zip runs where a 32-bit Wine can (wine32, and a kernel that runs 32-bit programs).
if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    lists32="$WINEPREFIX/drive_c/x86"
    unpack_zip "$zip32" "$lists32"
    wine 'C:\x86\morvane-cli.exe' --dir 'C:\x86' >"$lists32/summary"
    for page in tests/fixtures/small/expected/*; do
        cmp "$page" "$lists32/out/$(basename "$page")"
    done
    echo "Windows x86: the zip's morvane-cli.exe writes the expected pages under a 32-bit Wine"
else
    echo "Windows x86: the programs, the zip and the installer built and checked as files, not run: no 32-bit Wine can run here (wine32 missing, or the kernel runs no 32-bit programs)"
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
xdotool mousemove 0 0
ctest --test-dir "$windows" --output-on-failure --timeout 600 -R '^win32_window_test$'

# Waits for the window, holds a screenshot of it to the layout table (tests/win32/measure_window.py),
# clicks its start button with the mouse as a user would and waits for the closing message; the
# pages in OUT must then be the fixture's, byte for byte. The program is ended with its window
# (Wine names its process in _NET_WM_PID). The pointer is left outside the window, where it
# shows no hint over the controls; the window opens away from the corner.
readonly client_width=730 client_height=399
run_from_click() { # WHERE OUT
    local window box
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Тот кто ищет 666' | head -1) || {
        echo "FAIL: the window did not open $1"
        exit 1
    }
    if xdotool search --onlyvisible --name '^Morvane$' >/dev/null; then
        echo "FAIL: an error report is shown $1"
        exit 1
    fi
    # Wine draws the frame itself: the client area lies inside its borders, below the caption.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    border=$(((WIDTH - client_width) / 2))
    top=$((HEIGHT - client_height - border))
    # Once the window has drawn itself, within 20 s.
    for attempt in $(seq 100); do
        xwd -id "$window" -silent | xwdtopnm 2>/dev/null >"$scratch/window.ppm"
        tests/win32/measure_window.py "$scratch/window.ppm" "$border" "$top" >"$scratch/measured" && break
        [ "$attempt" -lt 100 ] || { echo "FAIL: the window $1 is not drawn as its table says:"; cat "$scratch/measured"; exit 1; }
        sleep 0.2
    done
    # The middle of the start button.
    xdotool mousemove $((X + border + 492)) $((Y + top + 344)) click 1
    box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Поиск завершен$' | head -1) || {
        echo "FAIL: the run $1 did not end with its closing message"
        exit 1
    }
    for page in tests/fixtures/small/expected/*; do
        cmp "$page" "$2/$(basename "$page")"
    done
    # The box takes Return as it goes down; by a key's release it may be gone.
    xdotool keydown --window "$box" Return
    xdotool mousemove 0 0
    kill "$(xdotool getwindowpid "$window")"
    timeout 60 wineserver -w
}

# The zip's morvane.exe as a user runs it: unpacked beside the fixture in a plain folder and in
# one named in Cyrillic.
for folder in plain 'Окно с пробелом'; do
    dir="$WINEPREFIX/drive_c/$folder"
    unpack_zip "$zip64" "$dir"
    (cd "$dir" && exec wine morvane.exe) >/dev/null 2>&1 &
    app=$!
    run_from_click "in $folder" "$dir/out"
    wait "$app" 2>/dev/null || true
    app=
done
echo "Windows: the zip's morvane.exe opens, runs from a click and writes the expected pages"

# The x64 installer as a user runs it, silently: a per-user installation with a Start-menu
# shortcut and an entry in Add/Remove Programs. Started from the shortcut, the installed program
# takes its lists from %LOCALAPPDATA%\Morvane, where the user's own lists (the fixture's) are
# kept over the samples and the pages are written; the uninstaller removes the program and leaves
# the lists and the pages.
appdata=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')")
programs=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")/Microsoft/Windows/'Start Menu'/Programs
mkdir -p "$appdata/Morvane"
cp tests/fixtures/small/*.txt "$appdata/Morvane"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane'
wine "$windows/packages/morvane-$version-windows-x86_64.exe" /S
timeout 60 wineserver -w
installed=$appdata/Programs/Morvane
for file in "$installed"/{morvane.exe,morvane-cli.exe,Uninstall.exe,samples/fams.txt} "$programs/Morvane/Morvane.lnk"; do
    [ -f "$file" ] || { echo "FAIL: the installer made no $file"; exit 1; }
done
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || {
    echo "FAIL: the installation is not in Add/Remove Programs"
    exit 1
}
# start.exe returns once the program is started, or stays with an error box where it cannot be.
timeout 60 wine start /unix "$programs/Morvane/Morvane.lnk" >/dev/null 2>&1 || {
    echo "FAIL: the Start-menu shortcut starts no program"
    exit 1
}
run_from_click "from the Start menu" "$appdata/Morvane/out"
wine "$installed/Uninstall.exe" /S
# The uninstaller runs on from a copy of itself, which ends with the last Wine process.
timeout 60 wineserver -w
for file in "$installed/morvane.exe" "$installed/samples/fams.txt" "$programs/Morvane/Morvane.lnk"; do
    [ ! -e "$file" ] || { echo "FAIL: the uninstaller left $file"; exit 1; }
done
if wine reg query "$uninstall_key" >/dev/null 2>&1; then
    echo "FAIL: the uninstalled program is still in Add/Remove Programs"
    exit 1
fi
for list in tests/fixtures/small/*.txt; do
    cmp "$list" "$appdata/Morvane/$(basename "$list")"
done
[ -f "$appdata/Morvane/out/index.html" ] || { echo "FAIL: the uninstaller removed the pages"; exit 1; }
echo "Windows: the installer installs silently, the program runs from its Start-menu shortcut on the user's lists, the uninstaller leaves them"
