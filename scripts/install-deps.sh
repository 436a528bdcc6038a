#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

# desktop-file-utils and appstream validate the installed desktop entry and metadata; xvfb and
# xdotool start and click the installed window; dpkg-dev and file find the package's dependencies;
# libcsv-dev reads the export back in the tests; mingw-w64, GoogleTest's sources and Wine build
# the Windows programs and run their tests; the i686 compiler builds the 32-bit ones, nsis their
# installers. wine32 is left out: where the kernel runs no 32-bit programs, it would take the place
# of the 64-bit Wine. ccache keeps the test script's rebuilds short.
packages=(cmake ninja-build g++ libgtest-dev qt6-base-dev nlohmann-json3-dev libcsv-dev fonts-liberation2 desktop-file-utils
          appstream xvfb xdotool dpkg-dev file g++-mingw-w64-x86-64-posix
          g++-mingw-w64-i686-posix nsis googletest wine wine64 ccache "$@")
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
