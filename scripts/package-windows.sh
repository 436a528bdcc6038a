#!/usr/bin/env bash
# Builds the Windows downloads, cross-built with mingw-w64: for x64 in BUILD_DIR and for x86 in
# BUILD_DIR-i686, each tree's packages/ gets morvane-VERSION-windows-ARCH.zip (the two programs
# with the sample lists beside them, README.md and LICENSE) and morvane-VERSION-windows-ARCH.exe,
# the installer. Further arguments are options for both trees; the x86 one is built without
# tests, which would need a 32-bit Wine to run.
#   scripts/package-windows.sh BUILD_DIR [CMAKE_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix nsis

windows=$1
shift
configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$2" -DCMAKE_BUILD_TYPE=Release "${@:3}"
    cmake --build "$1"
    rm -rf "$1/packages"
    (cd "$1" && cpack) >"$1/cpack.log" 2>&1 || { cat "$1/cpack.log"; exit 1; }
    ls "$1"/packages/morvane-*.{zip,exe}
}
configure "$windows" mingw-w64-x86_64.cmake "$@"
configure "$windows-i686" mingw-w64-i686.cmake "$@" -DMORVANE_BUILD_TESTS=OFF
