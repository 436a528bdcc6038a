#!/usr/bin/env bash
# Installs the Debian packages that are missing: those that building and running the program need,
# and with --tests also those that only the tests need. Further arguments are packages to add.
#   scripts/install-deps.sh [--tests] [PACKAGE...]
set -euo pipefail

# libqt6svg6 draws the window's icon.
packages=(cmake ninja-build g++ qt6-base-dev libqt6svg6 nlohmann-json3-dev fonts-liberation2)

# libgtest-dev runs the unit tests and libcsv-dev reads the export back; desktop-file-utils,
# appstream and lintian check the installed desktop entry, metadata and the .deb; xvfb, xdotool and
# x11-utils (xprop) start, click and inspect the installed window; dpkg-dev and file find the
# package's dependencies; mingw-w64, GoogleTest's sources and Wine build the Windows programs and
# run their tests, the i686 compiler builds the 32-bit ones, nsis their installers (wine32 is left
# out: where the kernel runs no 32-bit programs, it would take the place of the 64-bit Wine), and
# x11-apps (xwd), netpbm and python3 measure the Win32 window on its screenshot; clang
# builds the sanitizer tree with the fuzz targets; ccache keeps the test script's rebuilds short.
tests=(libgtest-dev libcsv-dev desktop-file-utils appstream lintian xvfb xdotool x11-utils dpkg-dev file
       g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix nsis googletest wine wine64 x11-apps netpbm python3
       clang ccache)

if [ "${1:-}" = --tests ]; then
    shift
    packages+=("${tests[@]}")
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
