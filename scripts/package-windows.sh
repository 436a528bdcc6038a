#!/usr/bin/env bash
# Builds the Windows downloads, cross-built with mingw-w64: for x64 in BUILD_DIR and for x86 in
# BUILD_DIR-i686, each tree's packages/ gets morvane-VERSION-windows-ARCH.zip (the two programs
# with the sample lists beside them, README.md and LICENSE) and morvane-VERSION-windows-ARCH.exe,
# the installer. Further arguments are options for both trees; the x86 one is built without
# tests, which would need a 32-bit Wine to run. With --arch, only that architecture's are built.
#   scripts/package-windows.sh [--arch x86_64|x86] BUILD_DIR [CMAKE_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix nsis

arches=(x86_64 x86)
if [ "${1:-}" = --arch ]; then
    arches=("$2")
    shift 2
fi
windows=$1
shift
configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$2" -DCMAKE_BUILD_TYPE=Release "${@:3}"
    cmake --build "$1"
    rm -rf "$1/packages"
    (cd "$1" && cpack) >"$1/cpack.log" 2>&1 || { cat "$1/cpack.log"; exit 1; }
    ls "$1"/packages/morvane-*.{zip,exe}
}
for arch in "${arches[@]}"; do
    case $arch in
    x86_64) configure "$windows" mingw-w64-x86_64.cmake "$@" ;;
    x86) configure "$windows-i686" mingw-w64-i686.cmake "$@" -DMORVANE_BUILD_TESTS=OFF ;;
    *) echo "package-windows.sh: no architecture $arch: x86_64 or x86" >&2; exit 2 ;;
    esac
done
